/*
 * Both answer true without looking at the path, leaving `why` untouched.
 */
#include "PrivateFolder.h"

bool isPrivateFolder(const QString& folder, QString* why)
{
    Q_UNUSED(folder);
    Q_UNUSED(why);
    return true;
}

bool isOwnedByUser(const QString& path)
{
    Q_UNUSED(path);
    return true;
}
