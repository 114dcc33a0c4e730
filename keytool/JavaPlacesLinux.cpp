#include "JavaPlaces.h"

QStringList systemJavaFolders()
{
    // Debian's packages, Oracle's RPMs, and where images and hand installs put a JDK.
    return {QStringLiteral("/usr/lib/jvm"), QStringLiteral("/usr/java"),
            QStringLiteral("/opt/java")};
}

QStringList moreUserJavaFolders()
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
