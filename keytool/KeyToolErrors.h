#pragma once

#include <QString>

// What the key tool's failures look like.

// The key tool encrypts the password in one block of its 512-bit RSA key with PKCS#1 v1.5
// padding: 64 bytes less 11 of padding. A longer password (in UTF-8) makes the JDK's cipher
// throw, after both keys were printed.
inline constexpr int MaxPasswordBytes = 53;

// The key tool's own words for a password over MaxPasswordBytes (the JDK's cipher error).
bool isPasswordTooLongError(const QString& errorOutput);

// The first non-empty line of the tool's error output.
QString firstErrorLine(const QString& errorOutput);
