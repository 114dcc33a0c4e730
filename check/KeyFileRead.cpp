#include "KeyFileRead.h"

#include "RegularFileOpen.h"

#include <QFile>

std::optional<QString> readKeyFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!openRegularFile(file, error))
        return std::nullopt;
    // One byte past the limit tells a file that is too large, or grows as it is read.
    const QByteArray bytes = file.read(KeyFileLimit + 1);
    if (bytes.size() > KeyFileLimit) {
        *error = QStringLiteral("超过 64 KiB，不像是公钥文件");
        return std::nullopt;
    }
    return QString::fromUtf8(bytes).trimmed();
}
