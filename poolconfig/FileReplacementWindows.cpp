#include "FileReplacement.h"

#include <QFileDevice>
#include <QFileInfo>

#include <io.h>

QString whyNotReplaceable(const QString& path)
{
    // The read-only attribute; the folder's rights show when the backup is made.
    if (!QFileInfo(path).isWritable())
        return QStringLiteral("文件是只读的，未改动：要写入，请先取消文件的“只读”属性");
    return {};
}

bool giveOwnerOf(const QString&, QFileDevice&, QString*)
{
    return true;
}

bool syncToDisk(QFileDevice& file)
{
    if (!file.flush())
        return false;
    const int handle = file.handle();
    return handle == -1 || ::_commit(handle) == 0;
}
