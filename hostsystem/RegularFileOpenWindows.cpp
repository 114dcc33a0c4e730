/*
 * Turns away folders and other non-regular files before opening, with the reason in `error`.
 */
#include "RegularFileOpen.h"

#include <QFile>
#include <QFileInfo>

bool openRegularFile(QFile& file, QString* error)
{
    const QFileInfo info(file.fileName());
    if (info.isDir()) {
        *error = QStringLiteral("未读取：它是文件夹，只能打开普通文件");
        return false;
    }
    // A missing file passes this test, so that open() below fails and gives the reason.
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("未读取：它不是普通文件，只能打开普通文件");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件：") + file.errorString();
        return false;
    }
    return true;
}
