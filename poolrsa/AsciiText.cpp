/*
 * Scans until a code unit or byte exceeds 0x7f; empty input counts as ASCII.
 */
#include "AsciiText.h"

#include <algorithm>

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x7f; });
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return (byte & 0x80) == 0; });
}
