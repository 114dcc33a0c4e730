#pragma once

#include <QString>

// A configuration file's text for the check.
struct ConfigFileText
{
    bool ok = false;
    QString text;
    QString error; // why it was not read, for the user
};

// The largest file the check reads.
inline constexpr qint64 ConfigFileLimit = 1024 * 1024;

// Reads the file read-only, refusing one over the limit. UTF-8 text as it is; any other bytes
// as ISO-8859-1, the charset java.util.Properties reads a file in.
ConfigFileText readConfigFile(const QString& path);
