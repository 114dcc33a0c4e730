#pragma once

#include "SettingEntry.h"

#include <QList>
#include <QString>

#include <optional>

// Where Spring Boot 3 reads a YAML text otherwise than Spring Boot 2.7. The reader follows 2.7,
// the older line, which the pool's users still run most; each difference says what 3 has for
// one of the settings read, so that the page can say so. They come from empty maps and lists,
// which 2.7 keeps as values of their own (no text) and 3 flattens: an empty list to "", an
// empty map to nothing. (A text 2.7 refuses and 3 reads is refused, with a line that says so.)
struct YamlBootDifference
{
    qsizetype entry;                   // the setting's place among the entries read
    std::optional<SettingEntry> boot3; // what Spring Boot 3 has for it instead, if anything
    QString note;                      // for a line to the user
};

using YamlBootDifferences = QList<YamlBootDifference>;
