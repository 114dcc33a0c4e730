/*
 * Answers on Unix whether the current user may replace a file, and works on a new file through its
 * open descriptor to match ownership and force data to disk. The check changes nothing and returns
 * its refusal as text; the other two report failure as false.
 */
#include "FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Whether new files can be made in the folder holding `path` (the path itself, not followed).
bool folderTakesNewFiles(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // Making a file in a folder takes search permission (X_OK) as well as write permission.
    return ::access(folder.constData(), W_OK | X_OK) == 0;
}

} // namespace

QString whyNotReplaceable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat file
    {
    };
    if (::stat(name.constData(), &file) != 0)
        return QStringLiteral("无法读取文件：") + systemError(errno);
    // access() answers for root as if every bit were set; the bits themselves are asked too.
    const bool writable = ::access(name.constData(), W_OK) == 0 &&
                          (::geteuid() != 0 || (file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)));
    if (!writable)
        return QStringLiteral("文件是只读的，未改动：要写入，请先让当前用户能写这个文件");
    // Root passes here, because giveOwnerOf can hand the new file to the original's owner.
    if (::geteuid() != 0 && file.st_uid != ::geteuid())
        return QStringLiteral("文件属于另一个用户，未改动：替换后它会变成当前用户的文件。"
                              "请以文件的主人写入");
    const QString target = QFileInfo(path).canonicalFilePath();
    // For a link, its own folder and its target's can differ, and one that takes no new files is
    // enough to refuse.
    for (const QString& place : {path, target}) {
        if (!folderTakesNewFiles(place))
            return QStringLiteral("文件夹 %1 不可写，未改动：写入要在文件旁边放备份和临时文件")
                .arg(QDir::toNativeSeparators(QFileInfo(place).absolutePath()));
    }
    return {};
}

bool giveOwnerOf(const QString& original, QFileDevice& file, QString* error)
{
    struct stat owner
    {
    };
    struct stat made
    {
    };
    if (::stat(QFile::encodeName(original).constData(), &owner) != 0 ||
        ::fstat(file.handle(), &made) != 0) {
        *error = QStringLiteral("无法读取文件的主人：") + systemError(errno);
        return false;
    }
    // With owner and group already equal, no fchown is needed, so an ordinary user's own file
    // passes without a privileged call.
    if (made.st_uid == owner.st_uid && made.st_gid == owner.st_gid)
        return true;
    if (::fchown(file.handle(), owner.st_uid, owner.st_gid) != 0) {
        *error = QStringLiteral("无法让新文件与原文件同属一个用户和组：") + systemError(errno);
        return false;
    }
    return true;
}

bool syncToDisk(QFileDevice& file)
{
    // flush() must come first: fsync covers only what has left Qt's buffer for the kernel.
    return file.flush() && ::fsync(file.handle()) == 0;
}
