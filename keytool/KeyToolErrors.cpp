/*
 * Picks out what matters in the key tool's error text.
 */
#include "KeyToolErrors.h"

#include <QList>

bool isPasswordTooLongError(const QString& errorOutput)
{
    // Either the exception's name or its message is enough.
    return errorOutput.contains(QLatin1String("IllegalBlockSizeException")) ||
           errorOutput.contains(QLatin1String("Data must not be longer than"));
}

QString firstErrorLine(const QString& errorOutput)
{
    for (QStringView line : QStringView(errorOutput).split(QLatin1Char('\n'))) {
        // Also removes the "\r" of a Windows line end.
        line = line.trimmed();
        if (!line.isEmpty())
            return line.toString();
    }
    return {};
}
