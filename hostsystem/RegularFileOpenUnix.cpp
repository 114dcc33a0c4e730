#include "RegularFileOpen.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString notRegular(mode_t mode)
{
    QString kind = QStringLiteral("不是普通文件");
    if (S_ISDIR(mode))
        kind = QStringLiteral("是文件夹");
    else if (S_ISFIFO(mode))
        kind = QStringLiteral("是命名管道（FIFO）");
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        kind = QStringLiteral("是设备");
    else if (S_ISSOCK(mode))
        kind = QStringLiteral("是套接字");
    return QStringLiteral("未读取：它%1，只能打开普通文件").arg(kind);
}

QString systemError(int code)
{
    return QStringLiteral("无法读取文件：") + QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

bool openRegularFile(QFile& file, QString* error)
{
    const QByteArray path = QFile::encodeName(file.fileName());
    // Looked at first, so that a device is never opened at all.
    struct stat before
    {
    };
    if (::stat(path.constData(), &before) != 0) {
        *error = systemError(errno);
        return false;
    }
    if (!S_ISREG(before.st_mode)) {
        *error = notRegular(before.st_mode);
        return false;
    }
    // Non-blocking, and checked again once open: the name may have been given to a FIFO in
    // between. For a regular file O_NONBLOCK changes nothing.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = systemError(errno);
        return false;
    }
    struct stat opened
    {
    };
    if (::fstat(fd, &opened) != 0) {
        *error = systemError(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(opened.st_mode)) {
        *error = notRegular(opened.st_mode);
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = QStringLiteral("无法读取文件：") + file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}
