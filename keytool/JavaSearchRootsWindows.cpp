/*
 * Gathers the search's starting points on Windows from the environment, the vendors' folders and
 * two registry roots.
 */
#include "JavaFinder.h"
#include "JavaPlaces.h"

#include <QDir>

JavaSearchRoots JavaSearchRoots::ofThisSystem()
{
    JavaSearchRoots roots;
    roots.pathEntries =
        qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // javasAt keeps this order, so JAVA_HOME is preferred to JDK_HOME.
    for (const char* name : {"JAVA_HOME", "JDK_HOME"}) {
        if (const QString home = qEnvironmentVariable(name); !home.isEmpty())
            roots.javaHomes.append(home);
    }
    roots.userHome = QDir::homePath(); // %USERPROFILE%
    roots.systemFolders = systemJavaFolders();
    roots.registryRoots = {QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE"),
                           QStringLiteral("HKEY_CURRENT_USER\\Software")};
    return roots;
}
