#include "SecretMemory.h"

#include <algorithm>

QString unsharedCopy(QStringView text)
{
    QString copy(text.size(), Qt::Uninitialized);
    std::copy(text.begin(), text.end(), copy.data());
    return copy;
}

// fill() writes through Qt's own code, which the compiler of this file cannot see into, so the
// writes are not dropped as dead stores before the storage is freed.
void wipe(QString& secret)
{
    secret.fill(QChar(0));
    secret.clear();
}

void wipe(QByteArray& secret)
{
    secret.fill('\0');
    secret.clear();
}
