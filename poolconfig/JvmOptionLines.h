#pragma once

#include "CheckStop.h"

#include <QList>
#include <QString>

#include <optional>

// The system properties of the pool's JVM that its config filter reads (ConfigFilter's
// druid.config.*): set with -D options where the application is started, not in its
// configuration.
struct PoolSystemProperties
{
    std::optional<QString> configFile;    // druid.config.file
    std::optional<QString> decryptKey;    // druid.config.decrypt.key
    std::optional<QString> decryptSwitch; // druid.config.decrypt
    QList<qsizetype> lines;               // the lines that gave them, counted from 1
};

// A pasted text split into the configuration and the JVM options pasted beside it.
struct JvmOptionLines
{
    QString configuration; // the text with the option lines blanked
    PoolSystemProperties properties;
};

// Takes the lines that set those system properties out of a pasted text, as a start script,
// a service unit or a command line gives them:
//   JAVA_OPTS="-Ddruid.config.file=file:///etc/app/druid.properties"
//   java -Ddruid.config.decrypt.key=MFww… -jar app.jar
//   Environment=JAVA_OPTS=-Ddruid.config.decrypt=true
//   set JAVA_OPTS=-Ddruid.config.decrypt.key=MFww…
// Such a line holds -Ddruid.config.file=, -Ddruid.config.decrypt.key= or -Ddruid.config.decrypt=
// at the line's start or right after a blank, a quote (" or ') or '=', and does not start with
// '#' after its blanks (a comment in scripts, properties and YAML alike: not in force). The
// value follows the '=': one that opens with a quote runs to the same quote again
// (-Ddruid.config.file="/srv/my app/druid.properties"), any other to the first blank or quote
// (the closing quote of JAVA_OPTS="…") or the line's end. As in the JVM, the last option of a
// name wins. The whole line is blanked, its line end kept, so the configuration's lines keep
// their numbers: the line belongs to the application's start, not to its configuration. A
// properties line whose key happens to start with such a token (-Ddruid.config.file=x) is taken
// too; the pool reads no key of that name, so nothing it reads is lost. The scan is linear in
// the text, and ends soon, with what it has, once *stop asks it to give up.
JvmOptionLines takeJvmOptionLines(const QString& text, const CheckStop* stop = nullptr);
