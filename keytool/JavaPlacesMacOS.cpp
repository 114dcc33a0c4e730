/*
 * Names the macOS folders to search for Java homes and the message for when none is found.
 */
#include "JavaPlaces.h"

QStringList systemJavaFolders()
{
    return {QStringLiteral("/Library/Java/JavaVirtualMachines")};
}

QStringList moreUserJavaFolders()
{
    // Relative, because userJavaHomes resolves it against the user's home folder.
    return {QStringLiteral("Library/Java/JavaVirtualMachines")};
}

QString javaNotFoundText()
{
    return QStringLiteral("未找到 Java：已查找 PATH、JAVA_HOME、用户的 JDK 文件夹（~/.sdkman、"
                          "~/.jdks、~/.gradle/jdks、~/Library/Java）和系统的 Java 文件夹"
                          "（/Library/Java/JavaVirtualMachines）。"
                          "请安装 Java 8 或更高版本的运行时，推荐 17");
}
