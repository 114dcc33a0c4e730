#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

using PropertyEntries = QList<std::pair<QString, QString>>;

// The entries of a properties text, read the way java.util.Properties.load reads it: '#' and
// '!' comment lines, '=', ':' or blanks between key and value, backslash escapes, \uXXXX and
// lines continued with a trailing backslash. The list keeps every entry in order; as in Java
// the last one of a key wins. Nothing when Java would refuse the text (a malformed \uXXXX).
// With tooMany given, nothing also past SettingCountLimit entries (ReadLimits.h), and
// *tooMany says so: the entries of a huge text would take much memory and time.
std::optional<PropertyEntries> loadJavaProperties(QStringView text, bool* tooMany = nullptr);

// The value of the last entry with this key, if any.
std::optional<QString> lastValue(const PropertyEntries& entries, const QString& key);
