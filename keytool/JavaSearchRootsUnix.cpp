/*
 * Gathers the search's starting points from the environment and a fixed folder list per platform,
 * leaving registryRoots empty.
 */
#include "JavaFinder.h"

#include <QDir>

JavaSearchRoots JavaSearchRoots::ofThisSystem()
{
    JavaSearchRoots roots;
    roots.pathEntries =
        qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // The order matters: javasAt keeps it, so a usable JAVA_HOME wins over JDK_HOME.
    for (const char* name : {"JAVA_HOME", "JDK_HOME"}) {
        if (const QString home = qEnvironmentVariable(name); !home.isEmpty())
            roots.javaHomes.append(home);
    }
    roots.userHome = QDir::homePath();
#ifdef Q_OS_MACOS
    roots.systemFolders = {QStringLiteral("/Library/Java/JavaVirtualMachines")};
#else
    // Debian's packages, Oracle's RPMs, and where images and hand installs put a JDK.
    roots.systemFolders = {QStringLiteral("/usr/lib/jvm"), QStringLiteral("/usr/java"),
                           QStringLiteral("/opt/java")};
#endif
    return roots;
}
