#pragma once

#include <QString>

// Whether the key tool receives this text unchanged as a command-line argument.
//
// The Java launcher on Windows reads its arguments through the ANSI code page: a character
// that the code page lacks arrives as '?' or as a look-alike, and the tool would encrypt a
// different password. Elsewhere the child runs with a UTF-8 locale, which carries everything.
bool commandLineCarries(const QString& text);
