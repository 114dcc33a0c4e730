#pragma once

#include "CheckStop.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

using PropertyEntries = QList<std::pair<QString, QString>>;

// Java's .properties texts, read as java.util.Properties.load reads them and values written
// for it.

// The entries of a properties text, read the way java.util.Properties.load reads it: '#' and
// '!' comment lines, '=', ':' or blanks between key and value, backslash escapes, \uXXXX and
// lines continued with a trailing backslash. The list keeps every entry in order; as in Java
// the last one of a key wins. Nothing when Java would refuse the text (a malformed \uXXXX).
// With tooMany given, nothing also past SettingCountLimit entries (ReadLimits.h), and
// *tooMany says so: the entries of a huge text would take much memory and time. Nothing too
// when *stop asks it to give up. With lines given, it gets the 1-based line each entry starts
// on, in the order of the entries.
std::optional<PropertyEntries> loadJavaProperties(QStringView text, bool* tooMany = nullptr,
                                                  const CheckStop* stop = nullptr,
                                                  QList<int>* lines = nullptr);

// A value as written into a .properties file. java.util.Properties and Spring Boot both read
// such a file as ISO-8859-1 and both turn \uXXXX (a UTF-16 unit) into any other character, so
// everything beyond printable ASCII is written that way: text pasted into a UTF-8 or GBK file
// would otherwise come back garbled. '=' and ':' need no escape inside a value, nor '#' and
// '!' after its start. loadJavaProperties reads it back as it was.
QString javaPropertiesValue(const QString& value);
