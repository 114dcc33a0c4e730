#pragma once

#include "KeyPlace.h"

#include <QString>

#include <optional>

// What goes somewhere other than the configuration when the public key is kept apart from it:
// the environment variable's lines, the JVM option's, or the separate file's content.
struct KeyApartText
{
    QString text;    // in the syntax of where it goes, headed by a comment in that syntax
    QString where;   // where it goes, for the caption above it
    QString problem; // why there is no text, for the user; empty when there is one
};

// Nothing (an empty text and no problem) for KeyPlace::ConfigFile. The shell and option lines
// take a key of Base64 characters only, the form the key tool gives, so that no quoting can be
// broken out of. separateFile is the separate file's path on the server, used by SeparateFile.
KeyApartText keyApartText(KeyPlace place, const QString& publicKey,
                          const QString& encryptedPassword, const QString& separateFile);

// The config.file value that names the separate file: the pool strips "file://" and opens the
// rest as a path, so file:///etc/x and file://C:\x both work. Nothing, with the reason in
// *problem, for a path that is empty, relative (the pool would read it from wherever the
// application was started), or holds ';' (the pool splits its connection properties there)
// or a control character.
std::optional<QString> configFileValue(const QString& separateFile, QString* problem);
