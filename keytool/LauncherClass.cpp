/*
 * Puts the launcher class on disk for the JVM to load, working from the bytes in the program's Qt
 * resources. The folder is checked first and the class file after it, so nothing is read or
 * written in a folder that failed the check. Each failure returns early with a problem text and an
 * empty folder, which is how a caller tells it from success.
 */
#include "LauncherClass.h"

#include "KeyToolCommand.h"
#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString defaultLauncherFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("launcher"));
}

QByteArray launcherClassFile()
{
    QFile resource(QStringLiteral(":/keytool/KestruneLauncher.class"));
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

LauncherPlacement placeLauncherClass(const QString& folder)
{
    LauncherPlacement placement;
    if (folder.isEmpty()) {
        placement.problem = QStringLiteral("没有可用的缓存文件夹存放启动类");
        return placement;
    }
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            placement.problem = QStringLiteral("无法创建文件夹 %1").arg(folder);
            return placement;
        }
        // Only a folder created just now gets owner-only permissions; one that already existed is
        // left as it is and has to pass the check below.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Whatever class of that name is there runs with the password: nobody else may put it there.
    QString why;
    if (QFileInfo(folder).isSymLink() || !isPrivateFolder(folder, &why)) {
        placement.problem = why.isEmpty() ? QStringLiteral("%1 不是私有文件夹").arg(folder) : why;
        return placement;
    }

    const QByteArray carried = launcherClassFile();
    const QString path =
        QDir(folder).filePath(QString::fromLatin1(LauncherClass) + QStringLiteral(".class"));
    QFile present(path);
    const QFileInfo presentInfo(path);
    // The sizes are compared first, so a file of another length is replaced without being read.
    if (presentInfo.isFile() && !presentInfo.isSymLink() && presentInfo.size() == carried.size() &&
        present.open(QIODevice::ReadOnly) && present.readAll() == carried) {
        placement.folder = folder;
        return placement;
    }
    // Closed before the removal, since Windows does not delete a file that is still open.
    present.close();
    QFile::remove(path); // a link in its place: QSaveFile would write through it
    QSaveFile file(path);
    // An unreadable resource gives no bytes and stops here, before an empty class could be
    // written. The path gets the new file only at commit().
    if (carried.isEmpty() || !file.open(QIODevice::WriteOnly) ||
        file.write(carried) != carried.size() || !file.commit()) {
        placement.problem = QStringLiteral("无法写入启动类 %1").arg(path);
        return placement;
    }
    placement.folder = folder;
    return placement;
}
