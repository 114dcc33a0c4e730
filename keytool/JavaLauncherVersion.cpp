#include "JavaLauncherVersion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace {

// JAVA_VERSION="1.8.0_402" -> 8, JAVA_VERSION="17.0.2" -> 17, JAVA_VERSION="21" -> 21.
int featureFromRelease(const QString& releasePath)
{
    QFile release(releasePath);
    if (!release.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression versionLine(
        QStringLiteral(R"(^JAVA_VERSION="(\d+)(?:\.(\d+))?)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match =
        versionLine.match(QString::fromUtf8(release.read(64 * 1024)));
    if (!match.hasMatch())
        return 0;
    const int first = match.captured(1).toInt();
    return first == 1 ? match.captured(2).toInt() : first;
}

int readVersion(const QString& canonicalLauncher)
{
    // <home>/bin/java; a Java 8 JDK runs <jdk>/jre/bin/java and keeps "release" in <jdk>.
    QDir home = QFileInfo(canonicalLauncher).dir();
    if (!home.cdUp())
        return 0;
    if (const int version = featureFromRelease(home.filePath(QStringLiteral("release"))))
        return version;
    if (home.dirName() == QLatin1String("jre") && home.cdUp())
        return featureFromRelease(home.filePath(QStringLiteral("release")));
    return 0;
}

} // namespace

int javaFeatureVersion(const QString& launcher)
{
    const QFileInfo info(launcher);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return 0;
    const QString key = launcher + QLatin1Char('\n') + canonical + QLatin1Char('\n') +
                        QString::number(QFileInfo(canonical).lastModified().toMSecsSinceEpoch());
    static QMutex mutex;
    static QHash<QString, int> known;
    const QMutexLocker lock(&mutex);
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    const int version = readVersion(canonical);
    known.insert(key, version);
    return version;
}

bool launcherReadsArgumentFiles(const QString& launcher)
{
    return javaFeatureVersion(launcher) >= 9;
}
