#pragma once

#include <QString>

#include <optional>

// The largest key file read: a public key's Base64 is a few hundred characters.
inline constexpr qint64 KeyFileLimit = 64 * 1024;

// The text of a key file, whitespace around it trimmed: a regular file of at most
// KeyFileLimit bytes, read without waiting on a FIFO or device. Nothing, with the reason in
// *error, for anything else.
std::optional<QString> readKeyFile(const QString& path, QString* error);
