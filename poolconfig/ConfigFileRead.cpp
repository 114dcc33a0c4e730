#include "ConfigFileRead.h"

#include "LineEnds.h"
#include "RegularFileOpen.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace {

// UTF-16 by its byte order mark, or, without one, by its NUL bytes: text in these formats is
// mostly ASCII, whose UTF-16 code units have a zero high byte, while UTF-8 and ISO-8859-1 text
// has no NUL at all.
std::optional<ConfigFileEncoding> utf16Encoding(const QByteArray& bytes)
{
    if (bytes.startsWith("\xff\xfe"))
        return ConfigFileEncoding::Utf16LE;
    if (bytes.startsWith("\xfe\xff"))
        return ConfigFileEncoding::Utf16BE;
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return std::nullopt;
    const qsizetype sample = std::min<qsizetype>(bytes.size(), 64 * 1024);
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < sample; ++i) {
        if (bytes[i] == '\0')
            ++(i % 2 == 0 ? evenZeros : oddZeros);
    }
    const qsizetype units = sample / 2;
    if (oddZeros * 4 >= units && evenZeros * 10 <= oddZeros)
        return ConfigFileEncoding::Utf16LE;
    if (evenZeros * 4 >= units && oddZeros * 10 <= evenZeros)
        return ConfigFileEncoding::Utf16BE;
    return std::nullopt;
}

} // namespace

DecodedConfigBytes decodeConfigBytes(const QByteArray& bytes)
{
    // The decoders drop a leading byte order mark; whether there was one is told apart.
    if (const auto utf16 = utf16Encoding(bytes)) {
        QStringDecoder decoder(*utf16 == ConfigFileEncoding::Utf16LE ? QStringDecoder::Utf16LE
                                                                     : QStringDecoder::Utf16BE);
        QString text = decoder.decode(bytes);
        if (!decoder.hasError()) {
            const bool mark = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff");
            return {std::move(text), *utf16, mark};
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {std::move(text), ConfigFileEncoding::Utf8, bytes.startsWith("\xef\xbb\xbf")};
    return {QString::fromLatin1(bytes), ConfigFileEncoding::Latin1, false};
}

ConfigFileText readConfigFile(const QString& path)
{
    QFile file(path);
    QString error;
    if (!openRegularFile(file, &error))
        return {false, {}, error, ConfigFileEncoding::Utf8, ConfigFileProblem::Unreadable};
    // Read one byte past the limit: a file that grows while it is read is refused too.
    const QByteArray bytes = file.read(ConfigFileLimit + 1);
    if (bytes.size() > ConfigFileLimit)
        return {false,
                {},
                QStringLiteral("文件超过 1 MiB，不像是配置文件，未读取"),
                ConfigFileEncoding::Utf8,
                ConfigFileProblem::TooLarge};

    DecodedConfigBytes decoded = decodeConfigBytes(bytes);
    return {true, withLineFeeds(std::move(decoded.text)), {}, decoded.encoding};
}

QString unreadableEncodingLine(ConfigFileEncoding encoding, ConfigFormat format)
{
    const bool utf16 =
        encoding == ConfigFileEncoding::Utf16LE || encoding == ConfigFileEncoding::Utf16BE;
    if (!utf16 || format == ConfigFormat::SpringXml || format == ConfigFormat::TomcatXml)
        return {};
    return QStringLiteral("文件是 UTF-16 编码（记事本的“Unicode”），应用读不出这份文件："
                          "Spring Boot 按 UTF-8 读 .yml / .properties，Properties.load 按 "
                          "ISO-8859-1 读。请另存为 UTF-8");
}
