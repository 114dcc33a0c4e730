#pragma once

#include <QList>
#include <QString>

// Where Spring Boot 3 reads a YAML text otherwise than Spring Boot 2.7. The reader follows 2.7,
// the older line, which the pool's users still run most; each difference names what 3 does, so
// that the page can say so.
struct YamlBootDifference
{
    QString key;  // the setting; empty for the text as a whole
    QString note; // what Spring Boot 3 makes of it, for a line to the user
};

using YamlBootDifferences = QList<YamlBootDifference>;
