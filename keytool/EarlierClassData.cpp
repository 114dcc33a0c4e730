#include "EarlierClassData.h"

#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString earlierClassDataFolder(const QString& cacheFolder)
{
    return cacheFolder.isEmpty() ? QString()
                                 : QDir(cacheFolder).filePath(QStringLiteral("class-data"));
}

void removeEarlierClassData(const QString& cacheFolder)
{
    const QString folder = earlierClassDataFolder(cacheFolder);
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || info.isSymLink() || !isPrivateFolder(folder))
        return;
    QDir dir(folder);
    // The names the earlier version gave them: <key>.jsa, and <key>.jsa.<random>.part while
    // a JVM was writing one.
    const QStringList archives =
        dir.entryList({QStringLiteral("*.jsa"), QStringLiteral("*.jsa.*.part")},
                      QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : archives) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isSymLink() || !isOwnedByUser(path))
            continue;
        // The JVM writes its archives read-only, which on Windows also keeps them from being
        // removed.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
    }
    dir.rmdir(folder); // only when it is empty now
}
