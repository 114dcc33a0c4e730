#include "ConfigFileWrite.h"

#include "FileReplacement.h"
#include "RegularFileOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

namespace {

// Backups beyond this many are the user's to tidy first: the search for a free name is bounded.
constexpr int BackupNamesTried = 1000;

struct FileContent
{
    bool ok = false;
    QString error;
    QByteArray bytes;
    QDateTime modified;
};

// The bytes of a regular file, refused beyond `limit` (one byte more is read so that a file
// that grows while it is read is refused too), and its modification time.
FileContent readRegularFile(const QString& path, qint64 limit)
{
    FileContent content;
    QFile file(path);
    if (!openRegularFile(file, &content.error))
        return content;
    // Taken before the bytes: a change while they are read leaves a time the write will not find.
    content.modified = file.fileTime(QFileDevice::FileModificationTime);
    content.bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        content.error = QStringLiteral("无法读取文件：") + file.errorString();
        return content;
    }
    if (content.bytes.size() > limit) {
        content.error = QStringLiteral("文件超过 1 MiB，不像是配置文件，未读取");
        return content;
    }
    content.ok = true;
    return content;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Writes the old bytes to the first free name of <path>.bak, <path>.bak.1, …, made only if
// absent so that no file is ever overwritten, with the original's owner and permissions (never
// wider), on the disk and read back. The backup's path, or an empty string and *error.
QString writeBackup(const QString& path, const QByteArray& bytes,
                    QFileDevice::Permissions permissions, QString* error)
{
    const QString base = path + QStringLiteral(".bak");
    for (int number = 0; number < BackupNamesTried; ++number) {
        const QString candidate =
            number == 0 ? base : base + QLatin1Char('.') + QString::number(number);
        QFile backup(candidate);
        // Made only where nothing is, not even a dangling link, with the original's
        // permissions, which the umask can only narrow.
        if (!backup.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions)) {
            const QFileInfo existing(candidate);
            if (existing.exists() || existing.isSymLink())
                continue;
            *error = QStringLiteral("无法建立备份 %1：%2，未写入")
                         .arg(native(candidate), backup.errorString());
            return {};
        }
        QString why;
        if (giveOwnerOf(path, backup, &why) &&
            (!backup.setPermissions(permissions) || backup.write(bytes) != bytes.size() ||
             !syncToDisk(backup)))
            why = backup.errorString();
        backup.close();
        if (why.isEmpty()) {
            QFile check(candidate);
            if (!check.open(QIODevice::ReadOnly) || check.readAll() != bytes)
                why = QStringLiteral("读回的内容与原文件不同");
        }
        if (!why.isEmpty()) {
            QFile::remove(candidate);
            *error = QStringLiteral("无法建立备份 %1：%2，未写入").arg(native(candidate), why);
            return {};
        }
        return candidate;
    }
    *error = QStringLiteral("%1 旁边已有 %2 份备份，未写入：请先清理旧的备份")
                 .arg(native(path))
                 .arg(BackupNamesTried);
    return {};
}

} // namespace

ConfigFileSnapshot readConfigFileForEdit(const QString& path)
{
    ConfigFileSnapshot snapshot;
    snapshot.path = path;
    FileContent content = readRegularFile(path, ConfigFileLimit);
    if (!content.ok) {
        snapshot.error = content.error;
        return snapshot;
    }
    snapshot.error = whyNotReplaceable(path);
    if (!snapshot.error.isEmpty())
        return snapshot;
    DecodedConfigBytes decoded = decodeConfigBytes(content.bytes);
    snapshot.ok = true;
    snapshot.text = std::move(decoded.text);
    snapshot.encoding = decoded.encoding;
    snapshot.byteOrderMark = decoded.byteOrderMark;
    snapshot.size = content.bytes.size();
    snapshot.bytes = std::move(content.bytes);
    snapshot.modified = content.modified;
    return snapshot;
}

std::optional<QByteArray> encodeLikeSnapshot(const ConfigFileSnapshot& snapshot,
                                             const QString& text)
{
    if (snapshot.encoding == ConfigFileEncoding::Latin1) {
        for (const QChar c : text) {
            if (c.unicode() > 0xff)
                return std::nullopt;
        }
        return text.toLatin1();
    }
    // A lone surrogate has no encoding in any of them; Qt's encoders would write a stand-in.
    if (!text.isValidUtf16())
        return std::nullopt;
    const QStringEncoder::Encoding encoding =
        snapshot.encoding == ConfigFileEncoding::Utf16LE   ? QStringEncoder::Utf16LE
        : snapshot.encoding == ConfigFileEncoding::Utf16BE ? QStringEncoder::Utf16BE
                                                           : QStringEncoder::Utf8;
    QStringEncoder encoder(encoding, snapshot.byteOrderMark ? QStringEncoder::Flag::WriteBom
                                                            : QStringEncoder::Flag::Default);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

ConfigFileWriteResult writeConfigFile(const ConfigFileSnapshot& snapshot,
                                      const QByteArray& newBytes)
{
    ConfigFileWriteResult result;
    if (!snapshot.ok) {
        result.error = QStringLiteral("文件没有读出来，未写入");
        return result;
    }
    const QString& path = snapshot.path;
    const FileContent now = readRegularFile(path, ConfigFileLimit);
    if (!now.ok) {
        result.error = now.error;
        return result;
    }
    if (now.bytes.size() != snapshot.size || now.modified != snapshot.modified ||
        now.bytes != snapshot.bytes) {
        result.error = QStringLiteral("文件在预览后被改动过，未写入");
        return result;
    }
    result.error = whyNotReplaceable(path);
    if (!result.error.isEmpty())
        return result;

    const QFileDevice::Permissions permissions = QFile::permissions(path);
    result.backupPath = writeBackup(path, now.bytes, permissions, &result.error);
    if (result.backupPath.isEmpty())
        return result;
    const QString backup = native(result.backupPath);

    // The file is as it was until the commit, so its backup would only add clutter.
    const auto notWritten = [&result](const QString& why) {
        QFile::remove(result.backupPath);
        result.backupPath.clear();
        result.error = QStringLiteral("写入失败：%1。文件未改动").arg(why);
        return result;
    };
    // QSaveFile follows a link to the file it names, writes a temporary file beside that file
    // and renames it over the file: the link stays a link, and the file is either all old or
    // all new. Dropped uncommitted, the temporary file is removed.
    QSaveFile replacement(path);
    if (!replacement.open(QIODevice::WriteOnly))
        return notWritten(replacement.errorString());
    QString why;
    if (!giveOwnerOf(path, replacement, &why))
        return notWritten(why);
    if (!replacement.setPermissions(permissions) ||
        replacement.write(newBytes) != newBytes.size() || !replacement.commit())
        return notWritten(replacement.errorString());

    const FileContent written =
        readRegularFile(path, std::max<qint64>(newBytes.size(), ConfigFileLimit));
    if (!written.ok || written.bytes != newBytes) {
        result.error =
            QStringLiteral("写入后读回的内容与要写的不同，原来的内容在备份 %1 中").arg(backup);
        return result;
    }
    result.written = true;
    return result;
}
