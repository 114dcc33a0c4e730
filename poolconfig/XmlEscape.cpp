/*
 * Writes a string as printable ASCII fit for XML, one code point at a time. A single code point
 * that XML 1.0 forbids makes the whole result nothing.
 */
#include "XmlEscape.h"

#include "CodePoints.h"

namespace {

// XML 1.0 allows these characters and no others, not even as references.
bool isXmlCharacter(char32_t point)
{
    // The gaps leave out the surrogates U+D800 to U+DFFF, and U+FFFE and U+FFFF.
    return point == 0x9 || point == 0xa || point == 0xd || (point >= 0x20 && point <= 0xd7ff) ||
           (point >= 0xe000 && point <= 0xfffd) || (point >= 0x10000 && point <= 0x10ffff);
}

} // namespace

std::optional<QString> xmlEscaped(const QString& value)
{
    QString escaped;
    bool writable = true;
    forEachCodePoint(value, [&escaped, &writable](char32_t point) {
        // Each return ends the lambda for this code point only, and the walk goes on.
        switch (point) {
        case U'&':
            escaped += QLatin1String("&amp;");
            return;
        case U'<':
            escaped += QLatin1String("&lt;");
            return;
        case U'>':
            escaped += QLatin1String("&gt;");
            return;
        case U'"':
            escaped += QLatin1String("&quot;");
            return;
        case U'\'':
            escaped += QLatin1String("&apos;");
            return;
        }
        // A tab is allowed but lies below 0x20, so it goes as a reference.
        if (!isXmlCharacter(point))
            writable = false;
        else if (point < 0x20 || point > 0x7e)
            escaped += QLatin1String("&#x") + hexDigits(point, 1) + QLatin1Char(';');
        else
            escaped += QChar(char16_t(point));
    });
    if (!writable)
        return std::nullopt;
    return escaped;
}
