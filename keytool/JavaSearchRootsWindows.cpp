#include "JavaFinder.h"

#include <QDir>

JavaSearchRoots JavaSearchRoots::ofThisSystem()
{
    JavaSearchRoots roots;
    roots.pathEntries =
        qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const char* name : {"JAVA_HOME", "JDK_HOME"}) {
        if (const QString home = qEnvironmentVariable(name); !home.isEmpty())
            roots.javaHomes.append(home);
    }
    roots.userHome = QDir::homePath(); // %USERPROFILE%
    // The vendors' installers' folders, in Program Files and, for 32-bit Java, its (x86) twin.
    const char* const vendors[] = {"Java", "Eclipse Adoptium", "Microsoft",
                                   "Zulu", "Amazon Corretto",  "BellSoft"};
    for (const char* variable : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"}) {
        const QString programFiles = QDir::fromNativeSeparators(qEnvironmentVariable(variable));
        if (programFiles.isEmpty())
            continue;
        for (const char* vendor : vendors) {
            const QString folder = programFiles + QLatin1Char('/') + QLatin1String(vendor);
            if (!roots.systemFolders.contains(folder, Qt::CaseInsensitive))
                roots.systemFolders.append(folder);
        }
    }
    roots.registryRoots = {QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE"),
                           QStringLiteral("HKEY_CURRENT_USER\\Software")};
    return roots;
}
