#pragma once

#include "JavaLauncherVersion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where a Java was found; also the order in which the places are tried.
enum class JavaPlace
{
    Path,     // the launcher the search path names, as a program named "java" would start
    JavaHome, // JAVA_HOME, then JDK_HOME
    User,     // the user's own JDKs: SDKMAN, IntelliJ IDEA, Gradle, asdf
    System,   // installed for everyone: /usr/lib/jvm, the registry, Program Files
};

// Paths with "/" separators, as Qt keeps them.
struct FoundJava
{
    QString launcher; // the program to start
    // The Java home as it was found, links not resolved (SDKMAN's "current" stays "current").
    // For the search path's launcher, the home it resolves to; empty when that is unknown.
    QString home;
    JavaRelease release; // feature 0 when unknown (only for the search path and JAVA_HOME)
    JavaPlace place = JavaPlace::Path;
};

// Everything the search looks at, so that a test can point each of it elsewhere.
struct JavaSearchRoots
{
    QStringList pathEntries; // the search path; only its absolute entries are used
    QStringList javaHomes;   // JAVA_HOME, JDK_HOME
    QString userHome;        // empty: no per-user JDKs
    // Folders whose subfolders are Java homes (/usr/lib/jvm, %ProgramFiles%\Java, ...).
    QStringList systemFolders;
    // Windows: registry keys under which installers record their homes, each read in its 64-
    // and 32-bit view ("HKEY_LOCAL_MACHINE\SOFTWARE").
    QStringList registryRoots;

    // The environment's and this platform's places.
    static JavaSearchRoots ofThisSystem();
};

// The launcher named "java" ("java.exe") in the first absolute entry that has one that can
// be run; never the current folder. Empty when there is none.
QString javaLauncherOnPath(const QStringList& pathEntries);

// The Javas found at one place, in the order they are preferred there: newest release first
// among the user's and the system's homes. A home is taken only when it has a launcher; the
// user's and the system's also need a release file that names the version. Anything broken or
// unreadable is passed over. No process is started.
QList<FoundJava> javasAt(JavaPlace place, const JavaSearchRoots& roots);

// The places in the order they are tried.
inline constexpr JavaPlace JavaPlacesInOrder[] = {JavaPlace::Path, JavaPlace::JavaHome,
                                                  JavaPlace::User, JavaPlace::System};

// The Java a press runs: the first found at the first place that has one (the search path's,
// JAVA_HOME's and JDK_HOME's, then the user's and the system's homes), looking no further.
std::optional<FoundJava> findJava(const JavaSearchRoots& roots);
