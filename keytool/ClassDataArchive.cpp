#include "ClassDataArchive.h"

#include "PrivateFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <utility>

namespace {

// The first four bytes of a dynamic archive, as HotSpot writes them (little-endian).
constexpr char DynamicArchiveMagic[] = "\xa8\xab\x0b\xf0";
constexpr char PartSuffix[] = ".part";
// A file being written by a run that is still going is left alone for this long.
constexpr qint64 PartLeftBehindAfterSeconds = 600;

QByteArray identity(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return (canonical.isEmpty() ? info.absoluteFilePath() : canonical).toUtf8() + '\n' +
           QByteArray::number(info.size()) + '\n' +
           QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
}

QString keyOf(QByteArrayView data)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(16));
}

// The JVM writes its archives read-only, which on Windows also keeps them from being deleted.
void removeFile(const QString& path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(path);
}

// Only this user may put a file here: the JVM maps whatever archive it is given. A real
// folder on every system; Windows keeps it in the user's own profile, closed to others.
bool isArchiveFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && !info.isSymLink() && isPrivateFolder(folder);
}

} // namespace

ClassDataArchive::ClassDataArchive(const QString& folder, const QString& jarPath,
                                   const QString& launcher, int javaFeature)
{
    if (folder.isEmpty() || launcher.isEmpty() || javaFeature < FirstJavaWithDynamicArchives)
        return;
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return;
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (!isArchiveFolder(folder))
        return;
    m_folder = folder;

    const QString jar = QFileInfo(jarPath).absoluteFilePath();
    m_jarPrefix = keyOf(identity(jar).split('\n').first()) + QLatin1Char('-');
    const QByteArray key = identity(jar) + identity(launcher) + QByteArray::number(javaFeature);
    m_archive = QDir(folder).filePath(m_jarPrefix + keyOf(key) + QLatin1String(Suffix));
    m_uses = usable(m_archive);
    if (!m_uses) {
        m_written = m_archive + QLatin1Char('.') +
                    QString::number(QRandomGenerator::global()->generate64(), 16) +
                    QLatin1String(PartSuffix);
    }
}

ClassDataArchive::~ClassDataArchive()
{
    if (!m_written.isEmpty())
        removeFile(m_written);
}

QString ClassDataArchive::defaultFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("class-data"));
}

QStringList ClassDataArchive::jvmOptions() const
{
    if (!m_uses && m_written.isEmpty())
        return {};
    // Without a usable archive the JVM goes on without one; its messages about that, and
    // about classes it cannot archive, would otherwise go to standard output.
    return {QStringLiteral("-Xshare:auto"), QStringLiteral("-Xlog:cds*=off"),
            m_uses ? QStringLiteral("-XX:SharedArchiveFile=") + QDir::toNativeSeparators(m_archive)
                   : QStringLiteral("-XX:ArchiveClassesAtExit=") +
                         QDir::toNativeSeparators(m_written)};
}

bool ClassDataArchive::usable(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || !isOwnedByUser(path))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayView(DynamicArchiveMagic, 4);
}

void ClassDataArchive::runEnded(bool succeeded)
{
    if (m_uses && succeeded) {
        // The JVM writes archives read-only; only the time changes.
        QFile::setPermissions(m_archive, QFile::ReadOwner | QFile::WriteOwner);
        QFile archive(m_archive);
        if (archive.open(QIODevice::ReadWrite))
            archive.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        return;
    }
    if (m_written.isEmpty())
        return;
    const QString written = std::exchange(m_written, QString());
    if (!succeeded || !usable(written)) {
        removeFile(written);
        return;
    }
    dropOtherArchivesOfTheJar();
    // Another run may have put its archive in place meanwhile: then that one stays.
    if (!QFile::rename(written, m_archive))
        removeFile(written);
    keepOnlyTheLatestArchives();
}

void ClassDataArchive::keepOnlyTheLatestArchives() const
{
    const QFileInfoList archives = QDir(m_folder).entryInfoList(
        {QLatin1Char('*') + QLatin1String(Suffix)}, QDir::Files, QDir::Time);
    for (qsizetype i = ArchivesKept; i < archives.size(); ++i)
        removeFile(archives.at(i).absoluteFilePath());
}

// Archives of this jar under an older key, one that is not a sound archive, and files left
// half-written by runs that never ended.
void ClassDataArchive::dropOtherArchivesOfTheJar() const
{
    const QDir folder(m_folder);
    const QDateTime leftBehind =
        QDateTime::currentDateTimeUtc().addSecs(-PartLeftBehindAfterSeconds);
    for (const QFileInfo& file :
         folder.entryInfoList({m_jarPrefix + QLatin1Char('*')}, QDir::Files | QDir::System)) {
        const QString path = file.absoluteFilePath();
        if (path.endsWith(QLatin1String(PartSuffix))) {
            if (file.lastModified().toUTC() < leftBehind)
                removeFile(path);
        } else if (path != QFileInfo(m_archive).absoluteFilePath() || !usable(path)) {
            removeFile(path);
        }
    }
}
