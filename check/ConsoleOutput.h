#pragma once

#include <QByteArray>

#include <cstdio>

// Makes a console the program writes to show UTF-8 text as such. Windows consoles start in the
// system's ANSI code page, which would garble the Chinese lines; redirected output is left as
// the bytes are. Elsewhere terminals take UTF-8 already.
void useUtf8Console();

// Writes UTF-8 text out whole, and flushes it.
inline void writeOut(std::FILE* stream, const QByteArray& text)
{
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    std::fflush(stream);
}
