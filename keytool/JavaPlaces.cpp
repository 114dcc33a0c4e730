/*
 * Holds the path and file checks with which the platforms' searches list Java homes.
 */
#include "JavaPlaces.h"

#include <QDir>
#include <QFileInfo>

QString javaLauncherIn(const QString& home)
{
    return QDir(home).filePath(QStringLiteral("bin/") + javaLauncherName());
}

bool canRunProgram(const QString& path)
{
    const QFileInfo info(path);
    // A folder can be executable too, hence isFile().
    return info.isFile() && info.isExecutable();
}

QStringList javaHomesIn(const QString& folder)
{
    QStringList homes;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString home = dir.filePath(name);
        const QString bundleHome = home + QStringLiteral("/Contents/Home");
        // The bundle's inner home is used only when the folder itself has no runnable launcher; a
        // folder with neither is still listed.
        homes.append(!canRunProgram(javaLauncherIn(home)) &&
                             canRunProgram(javaLauncherIn(bundleHome))
                         ? bundleHome
                         : home);
    }
    return homes;
}
