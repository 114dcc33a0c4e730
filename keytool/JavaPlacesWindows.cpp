/*
 * Supplies the Windows side of the search: the launcher's name, the vendors' folders, the user's
 * JDK folders and the registry roots. The registry itself is read by registryJavaHomes.
 */
#include "JavaPlaces.h"

#include "JavaRegistryHomes.h"

#include <QDir>

QString javaLauncherName()
{
    return QStringLiteral("java.exe");
}

QStringList systemJavaFolders()
{
    // The vendors' installers' folders, in Program Files and, for 32-bit Java, its (x86) twin.
    const char* const vendors[] = {"Java", "Eclipse Adoptium", "Microsoft",
                                   "Zulu", "Amazon Corretto",  "BellSoft"};
    QStringList folders;
    // In a 32-bit process ProgramFiles names the (x86) folder, and ProgramW6432 still leads to the
    // 64-bit one. In a 64-bit process those two are equal, so the check below drops the second
    // set.
    for (const char* variable : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"}) {
        const QString programFiles = QDir::fromNativeSeparators(qEnvironmentVariable(variable));
        if (programFiles.isEmpty())
            continue;
        for (const char* vendor : vendors) {
            const QString folder = programFiles + QLatin1Char('/') + QLatin1String(vendor);
            // Windows paths ignore case, so spellings that differ only in case are one folder.
            if (!folders.contains(folder, Qt::CaseInsensitive))
                folders.append(folder);
        }
    }
    return folders;
}

QStringList userJavaHomes(const QString& userHome)
{
    // An empty path would make QDir search the current folder.
    if (userHome.isEmpty())
        return {};
    const QDir home(userHome);
    QStringList homes = javaHomesIn(home.filePath(QStringLiteral(".jdks"))); // IntelliJ IDEA
    homes += javaHomesIn(home.filePath(QStringLiteral(".gradle/jdks")));     // Gradle's toolchains
    return homes;
}

QStringList javaRegistryRoots()
{
    return {QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE"),
            QStringLiteral("HKEY_CURRENT_USER\\Software")};
}

QStringList recordedJavaHomes(const QStringList& registryRoots)
{
    return registryJavaHomes(registryRoots);
}

QString javaNotFoundText()
{
    return QStringLiteral("未找到 Java：已查找 PATH、JAVA_HOME、用户的 JDK 文件夹（.jdks、"
                          ".gradle\\jdks）和系统的 Java（注册表、Program Files）。"
                          "请安装 Java 8 或更高版本的运行时，推荐 17");
}
