/*
 * Words the line that names the Java in use.
 */
#include "JavaUsedLine.h"

#include <QDir>

QString javaUsedLine(const FoundJava& java)
{
    const QString where = QDir::toNativeSeparators(java.home.isEmpty() ? java.launcher : java.home);
    if (java.release.version.isEmpty())
        return QStringLiteral("Java（版本未知）%1").arg(where);
    // One arg() call for both values, so that a "%2" inside the first is not replaced.
    if (java.release.vendor.isEmpty())
        return QStringLiteral("Java %1 %2").arg(java.release.version, where);
    return QStringLiteral("Java %1（%2）%3").arg(java.release.version, java.release.vendor, where);
}
