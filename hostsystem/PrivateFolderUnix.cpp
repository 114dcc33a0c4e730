/*
 * Answers each question from a single lstat, comparing the owner with the effective user; a failed
 * lstat counts as no.
 */
#include "PrivateFolder.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

bool isPrivateFolder(const QString& folder, QString* why)
{
    struct stat status = {};
    auto fail = [&](const char* reason) {
        if (why)
            *why = QStringLiteral("%1 %2").arg(folder, QLatin1String(reason));
        return false;
    };
    // lstat describes a symlink itself, so a link to a folder fails the S_ISDIR test below.
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return fail("cannot be read");
    if (!S_ISDIR(status.st_mode))
        return fail("is not a folder");
    if (status.st_uid != ::geteuid())
        return fail("belongs to another user");
    // Either bit is enough: mode 0775 fails, 0755 passes.
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        return fail("is writable by other users");
    return true;
}

bool isOwnedByUser(const QString& path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
           status.st_uid == ::geteuid();
}
