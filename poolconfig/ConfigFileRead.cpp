#include "ConfigFileRead.h"

#include <QFile>
#include <QStringDecoder>

ConfigFileText readConfigFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, {}, QStringLiteral("无法读取文件：") + file.errorString()};
    // Read one byte past the limit: a file that grows while it is read is refused too.
    const QByteArray bytes = file.read(ConfigFileLimit + 1);
    if (bytes.size() > ConfigFileLimit)
        return {false, {}, QStringLiteral("文件超过 1 MiB，不像是配置文件，未读取")};
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return {true, text, {}};
}
