#pragma once

#include "ConfigFormat.h"

#include <QString>

// How a configuration file's bytes were read.
enum class ConfigFileEncoding
{
    Utf8,
    Latin1,  // not UTF-8: read as ISO-8859-1, as java.util.Properties does
    Utf16LE, // "Unicode" in Windows Notepad
    Utf16BE,
};

// Why a configuration file was not read, for a tool that tells the cases apart.
enum class ConfigFileProblem
{
    None,
    Unreadable, // missing, not a regular file, or refused by the system
    TooLarge,   // over ConfigFileLimit
};

// A configuration file's text for the check.
struct ConfigFileText
{
    bool ok = false;
    QString text;  // line ends are '\n' whatever the file had
    QString error; // why it was not read, for the user
    ConfigFileEncoding encoding = ConfigFileEncoding::Utf8;
    ConfigFileProblem problem = ConfigFileProblem::None;
};

// A configuration file's bytes as text, line ends as they are, and how to write it back alike.
struct DecodedConfigBytes
{
    QString text; // without the byte order mark
    ConfigFileEncoding encoding = ConfigFileEncoding::Utf8;
    bool byteOrderMark = false;
};

// UTF-16, with or without a byte order mark, by the mark or its NUL bytes; UTF-8 (a mark
// allowed) when the bytes are valid UTF-8; ISO-8859-1 otherwise, which takes any bytes.
DecodedConfigBytes decodeConfigBytes(const QByteArray& bytes);

// The largest file the check reads.
inline constexpr qint64 ConfigFileLimit = 1024 * 1024;

// Reads a regular file read-only, refusing one over the limit and anything that is not a
// regular file (a folder, a FIFO, a device) without waiting on it. UTF-16, with or without a
// byte order mark, is recognised and decoded; UTF-8 text is read as it is; any other bytes as
// ISO-8859-1, the charset java.util.Properties reads a file in. CR LF and a lone CR end a line
// as LF does, as they do for every reader of these formats.
ConfigFileText readConfigFile(const QString& path);

// The line telling that the application itself cannot read a file in this encoding, or an
// empty string when it can. XML declares or detects its encoding, so only properties and YAML
// are concerned.
QString unreadableEncodingLine(ConfigFileEncoding encoding, ConfigFormat format);
