/*
 * Replaces CR LF first, then each CR left; the other order would make two line ends of one CR LF.
 */
#include "LineEnds.h"

QString withLineFeeds(QString text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
