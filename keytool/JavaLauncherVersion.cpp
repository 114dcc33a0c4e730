/*
 * Tells a Java's version, vendor and home from files alone. javaRelease resolves the launcher's
 * links and looks in a cache; on a miss readRelease picks the folder and releaseIn parses the file
 * there. The cache is shared between callers and guarded by a mutex.
 */
#include "JavaLauncherVersion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace {

// NAME="value" on a line of its own.
QString quotedValue(const QString& text, const QRegularExpression& line)
{
    // A line that is missing and one with an empty value both give an empty string.
    return line.match(text).captured(1).trimmed();
}

// JAVA_VERSION="1.8.0_402" -> 8, JAVA_VERSION="17.0.2" -> 17, JAVA_VERSION="21" -> 21.
int featureOf(const QString& version)
{
    static const QRegularExpression numbers(QStringLiteral(R"(^(\d+)(?:\.(\d+))?)"));
    const QRegularExpressionMatch match = numbers.match(version);
    if (!match.hasMatch())
        return 0;
    const int first = match.captured(1).toInt();
    // A bare "1" has no second number and gives 0, the same as text that starts with no digit.
    return first == 1 ? match.captured(2).toInt() : first;
}

JavaRelease releaseIn(const QDir& home)
{
    QFile file(home.filePath(QStringLiteral("release")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The cap bounds memory use; a line beyond the first 64 KiB is not seen.
    const QString text = QString::fromUtf8(file.read(64 * 1024));
    static const QRegularExpression versionLine(
        QStringLiteral(R"re(^JAVA_VERSION="([^"\r\n]*)")re"), QRegularExpression::MultilineOption);
    static const QRegularExpression vendorLine(QStringLiteral(R"re(^IMPLEMENTOR="([^"\r\n]*)")re"),
                                               QRegularExpression::MultilineOption);
    JavaRelease release;
    release.version = quotedValue(text, versionLine);
    release.feature = featureOf(release.version);
    // Without a usable version nothing else is reported, so vendor and home are set only beside a
    // nonzero feature.
    if (release.feature == 0)
        return {};
    release.vendor = quotedValue(text, vendorLine);
    release.home = home.path();
    return release;
}

JavaRelease readRelease(const QString& canonicalLauncher)
{
    // <home>/bin/java; a Java 8 JDK runs <jdk>/jre/bin/java and keeps "release" in <jdk>.
    QDir home = QFileInfo(canonicalLauncher).dir();
    if (!home.cdUp())
        return {};
    if (JavaRelease release = releaseIn(home); release.feature != 0)
        return release;
    if (home.dirName() == QLatin1String("jre") && home.cdUp())
        return releaseIn(home);
    return {};
}

} // namespace

JavaRelease javaRelease(const QString& launcher)
{
    const QFileInfo info(launcher);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    // The resolved path is part of the key, so a link turned to another Java gets an entry of its
    // own.
    const QString key = launcher + QLatin1Char('\n') + canonical + QLatin1Char('\n') +
                        QString::number(QFileInfo(canonical).lastModified().toMSecsSinceEpoch());
    static QMutex mutex;
    static QHash<QString, JavaRelease> known;
    // Held through the read as well, so two threads asking for the same launcher do not both read
    // its file.
    const QMutexLocker lock(&mutex);
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    const JavaRelease release = readRelease(canonical);
    // Empty releases are kept too, which spares looking again at a launcher without a release
    // file.
    known.insert(key, release);
    return release;
}

int javaFeatureVersion(const QString& launcher)
{
    return javaRelease(launcher).feature;
}
