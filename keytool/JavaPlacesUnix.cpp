/*
 * Lists the homes that per-user tools keep under the home folder, and gives empty answers for the
 * registry.
 */
#include "JavaPlaces.h"

#include <QDir>

QString javaLauncherName()
{
    return QStringLiteral("java");
}

QStringList userJavaHomes(const QString& userHome)
{
    // An empty path would make QDir stand for the current folder and search that instead.
    if (userHome.isEmpty())
        return {};
    const QDir home(userHome);
    // SDKMAN's default first, so that it wins over the same release elsewhere.
    const QString sdkman = home.filePath(QStringLiteral(".sdkman/candidates/java"));
    // Added without a check; releasedHomes drops it when there is no launcher behind it.
    QStringList homes{sdkman + QStringLiteral("/current")};
    homes += javaHomesIn(sdkman);
    homes += javaHomesIn(home.filePath(QStringLiteral(".jdks")));        // IntelliJ IDEA
    homes += javaHomesIn(home.filePath(QStringLiteral(".gradle/jdks"))); // Gradle's toolchains
    homes += javaHomesIn(home.filePath(QStringLiteral(".asdf/installs/java")));
    for (const QString& folder : moreUserJavaFolders())
        homes += javaHomesIn(home.filePath(folder));
    return homes;
}

QStringList javaRegistryRoots()
{
    return {};
}

QStringList recordedJavaHomes(const QStringList&)
{
    return {};
}
