#include "JavaPlaces.h"

#include "KeyToolCommand.h"

#include <QDir>

QString javaLauncherName()
{
    return QStringLiteral("java");
}

QStringList systemJavaFolders()
{
    // Debian's packages, Oracle's RPMs, and where images and hand installs put a JDK.
    return {QStringLiteral("/usr/lib/jvm"), QStringLiteral("/usr/java"),
            QStringLiteral("/opt/java")};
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
    return homes;
}

QStringList recordedJavaHomes(const QStringList&)
{
    return {};
}

QString javaNotFoundText()
{
    return QStringLiteral("未找到 Java：已查找 PATH、JAVA_HOME、用户的 JDK 文件夹（~/.sdkman、"
                          "~/.jdks、~/.gradle/jdks、~/.asdf）和系统的 Java 文件夹（/usr/lib/jvm、"
                          "/usr/java、/opt/java）。请安装 Java：sudo apt install "
                          "default-jre-headless");
}
