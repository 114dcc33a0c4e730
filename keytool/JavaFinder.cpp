/*
 * Finds the Java to run by trying the places in a fixed order and stopping at the first that
 * yields one. findJava asks javasAt for each place, and javasAt turns the paths in JavaSearchRoots
 * into FoundJava entries. The search path and the JAVA_HOME values accept a launcher of unknown
 * release, while the user's and the system's homes pass through releasedHomes, which drops such
 * launchers and sorts the rest. ofThisSystem fills the roots from the environment and the
 * platform's lists.
 */
#include "JavaFinder.h"

#include "JavaPlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Folders come before the registry, so of two homes with the same version the one in a system
// folder wins.
QStringList systemHomes(const JavaSearchRoots& roots)
{
    QStringList homes;
    for (const QString& folder : roots.systemFolders)
        homes += javaHomesIn(folder);
    homes += recordedJavaHomes(roots.registryRoots);
    return homes;
}

// 17.0.21 -> {17, 0, 21}; 1.8.0_402 -> {8, 0, 402}.
QList<int> versionNumbers(const QString& version)
{
    static const QRegularExpression separators(QStringLiteral(R"(\D+)"));
    QList<int> numbers;
    for (const QString& part : version.split(separators, Qt::SkipEmptyParts))
        numbers.append(part.toInt());
    // 1.8.0_402 splits into {1, 8, 0, 402}; dropping the 1 puts the feature number first, as in
    // newer versions. A lone 1 stays, so the list is not emptied.
    if (numbers.size() > 1 && numbers.first() == 1)
        numbers.removeFirst();
    return numbers;
}

// One place's homes that have a launcher and a release file, newest first; a tie keeps the
// order in which they were listed.
QList<FoundJava> releasedHomes(const QStringList& homes, JavaPlace place)
{
    QList<FoundJava> found;
    for (const QString& listed : homes) {
        const QString home = QDir::cleanPath(QDir::fromNativeSeparators(listed));
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            continue;
        const QString launcher = javaLauncherIn(home);
        if (!canRunProgram(launcher))
            continue;
        const JavaRelease release = javaRelease(launcher);
        if (release.feature == 0)
            continue;
        found.append({launcher, home, release, place});
    }
    std::stable_sort(found.begin(), found.end(), [](const FoundJava& a, const FoundJava& b) {
        // Lists compare number by number, so 17.0.21 ranks above 17.0.9, which a comparison of the
        // text would reverse.
        return versionNumbers(a.release.version) > versionNumbers(b.release.version);
    });
    return found;
}

} // namespace

QList<FoundJava> javasAt(JavaPlace place, const JavaSearchRoots& roots)
{
    switch (place) {
    case JavaPlace::Path: {
        const QString launcher = javaLauncherOnPath(roots.pathEntries);
        if (launcher.isEmpty())
            return {};
        const JavaRelease release = javaRelease(launcher);
        // At most one entry. It counts even with an unknown release, so findJava then ignores
        // newer Javas elsewhere.
        return {{launcher, release.home, release, place}};
    }
    case JavaPlace::JavaHome: {
        // Set by the user on purpose: a launcher is enough, whatever its release file says.
        QList<FoundJava> found;
        for (const QString& value : roots.javaHomes) {
            const QString home = QDir::cleanPath(QDir::fromNativeSeparators(value));
            const QString launcher = javaLauncherIn(home);
            // An empty or relative home would make the launcher path depend on the current folder,
            // so it is ruled out before the file is checked.
            if (!home.isEmpty() && QDir::isAbsolutePath(home) && canRunProgram(launcher))
                found.append({launcher, home, javaRelease(launcher), place});
        }
        return found;
    }
    case JavaPlace::User:
        return releasedHomes(userJavaHomes(roots.userHome), place);
    case JavaPlace::System:
        return releasedHomes(systemHomes(roots), place);
    }
    return {};
}

JavaSearchRoots JavaSearchRoots::ofThisSystem()
{
    JavaSearchRoots roots;
    roots.pathEntries =
        qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const char* name : {"JAVA_HOME", "JDK_HOME"}) {
        if (const QString home = qEnvironmentVariable(name); !home.isEmpty())
            roots.javaHomes.append(home);
    }
    roots.userHome = QDir::homePath(); // %USERPROFILE% on Windows
    roots.systemFolders = systemJavaFolders();
    roots.registryRoots = javaRegistryRoots();
    return roots;
}

QString javaLauncherOnPath(const QStringList& pathEntries)
{
    // Relative or empty entries would resolve against the current folder.
    QStringList absoluteEntries;
    for (const QString& entry : pathEntries) {
        if (!entry.isEmpty() && QDir::isAbsolutePath(entry))
            absoluteEntries.append(entry);
    }
    // findExecutable() falls back to the system's search path when given an empty list, which
    // would bring back the entries just left out.
    if (absoluteEntries.isEmpty())
        return {};
    return QStandardPaths::findExecutable(javaLauncherName(), absoluteEntries);
}

std::optional<FoundJava> findJava(const JavaSearchRoots& roots)
{
    for (const JavaPlace place : JavaPlacesInOrder) {
        const QList<FoundJava> found = javasAt(place, roots);
        if (!found.isEmpty())
            return found.first();
    }
    return std::nullopt;
}
