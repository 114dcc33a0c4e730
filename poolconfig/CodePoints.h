#pragma once

#include <QString>

// What the writers of each format share to escape a value's characters one by one.

// Upper-case hexadecimal, zero-padded to the width.
inline QString hexDigits(char32_t value, int width)
{
    return QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

// Visits the text's code points; a surrogate without its partner is visited as it is.
template <typename Visit> void forEachCodePoint(const QString& text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t point = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        visit(point);
    }
}
