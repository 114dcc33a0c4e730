#pragma once

#include <QString>
#include <QStringList>

// Where Java is usually installed on this platform, and what to tell the user when the search
// found none. One body per platform: JavaPlacesLinux.cpp (also other Unix systems),
// JavaPlacesMacOS.cpp, JavaPlacesWindows.cpp; JavaPlacesUnix.cpp holds what Linux and macOS
// share, JavaPlaces.cpp what every platform shares.

// The Java launcher's file name on this platform ("java.exe" on Windows, so that a
// "java.bat" or "java.cmd" found earlier on the search path is never picked).
QString javaLauncherName();
// The launcher of a Java home: bin/java.
QString javaLauncherIn(const QString& home);
// A file that this user may run.
bool canRunProgram(const QString& path);

// The system's folders of Java homes, in the order they are tried.
QStringList systemJavaFolders();
// The Java homes that the user's own tools put under their home folder, in the order they are
// tried.
QStringList userJavaHomes(const QString& userHome);
// Unix: the folders of Java homes under the user's home folder that only this platform's tools
// use, beyond the ones every Unix system shares (SDKMAN, IntelliJ IDEA, Gradle, asdf); tried
// last.
QStringList moreUserJavaFolders();
// The registry keys under which installers record Java homes; none off Windows.
QStringList javaRegistryRoots();
// The Java homes the installers recorded in the registry under these roots; none off Windows.
QStringList recordedJavaHomes(const QStringList& registryRoots);
// The status text when no Java was found: where the search looked and what to install.
QString javaNotFoundText();

// The subfolders of a folder of Java homes, by name; nothing when it is missing or cannot be
// read. A macOS bundle keeps its home in Contents/Home.
QStringList javaHomesIn(const QString& folder);
