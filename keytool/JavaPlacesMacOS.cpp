#include "JavaPlaces.h"

#include "KeyToolCommand.h"

#include <QDir>

QString javaLauncherName()
{
    return QStringLiteral("java");
}

QStringList systemJavaFolders()
{
    return {QStringLiteral("/Library/Java/JavaVirtualMachines")};
}

QStringList userJavaHomes(const QString& userHome)
{
    if (userHome.isEmpty())
        return {};
    const QDir home(userHome);
    // SDKMAN's default first, so that it wins over the same release elsewhere.
    const QString sdkman = home.filePath(QStringLiteral(".sdkman/candidates/java"));
    QStringList homes{sdkman + QStringLiteral("/current")};
    homes += javaHomesIn(sdkman);
    homes += javaHomesIn(home.filePath(QStringLiteral(".jdks")));        // IntelliJ IDEA
    homes += javaHomesIn(home.filePath(QStringLiteral(".gradle/jdks"))); // Gradle's toolchains
    homes += javaHomesIn(home.filePath(QStringLiteral(".asdf/installs/java")));
    homes += javaHomesIn(home.filePath(QStringLiteral("Library/Java/JavaVirtualMachines")));
    return homes;
}

QStringList recordedJavaHomes(const QStringList&)
{
    return {};
}

QString javaNotFoundText()
{
    return QStringLiteral("未找到 Java：已查找 PATH、JAVA_HOME、用户的 JDK 文件夹（~/.sdkman、"
                          "~/.jdks、~/.gradle/jdks、~/Library/Java）和系统的 Java 文件夹"
                          "（/Library/Java/JavaVirtualMachines）。"
                          "请安装 Java 8 或更高版本的运行时，推荐 17");
}
