/*
 * Builds the quoted scalar one code point at a time, so that a character past U+FFFF becomes one
 * escape rather than two surrogates.
 */
#include "YamlQuoted.h"

#include "CodePoints.h"

QString yamlQuoted(const QString& value)
{
    QString quoted(QLatin1Char('"'));
    forEachCodePoint(value, [&quoted](char32_t point) {
        switch (point) {
        case U'"':
            quoted += QLatin1String("\\\"");
            return;
        case U'\\':
            quoted += QLatin1String("\\\\");
            return;
        case U'\t':
            quoted += QLatin1String("\\t");
            return;
        case U'\n':
            quoted += QLatin1String("\\n");
            return;
        case U'\r':
            quoted += QLatin1String("\\r");
            return;
        }
        if (point < 0x20 || point == 0x7f)
            quoted += QLatin1String("\\x") + hexDigits(point, 2);
        else if (point > 0xffff)
            quoted += QLatin1String("\\U") + hexDigits(point, 8);
        else if (point > 0x7e)
            quoted += QLatin1String("\\u") + hexDigits(point, 4);
        else
            quoted += QChar(char16_t(point));
    });
    return quoted + QLatin1Char('"');
}
