#pragma once

#include <QByteArray>

// The mark of ClipboardSecret.h as this platform spells it: ClipboardHintUnix.cpp,
// ClipboardHintMacOS.cpp or ClipboardHintWindows.cpp, which CMake picks.

// The MIME type that carries the mark, as Qt's clipboard sees it, and what it holds.
const char* clipboardHintMimeType();
QByteArray clipboardHintValue();

// Lets the system's clipboard carry that type where Qt does not know it by itself.
void registerClipboardHintType();
