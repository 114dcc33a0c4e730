#pragma once

#include <QByteArray>
#include <QString>

// Our launcher's class file (KestruneLauncher.class), which the program carries inside itself,
// put where the JVM can load it and only this user can change it.

// Where it is put: a folder of its own in the user's cache folder.
QString defaultLauncherFolder();

// The class file as the program carries it.
QByteArray launcherClassFile();

struct LauncherPlacement
{
    QString folder;  // holds KestruneLauncher.class with the carried bytes; empty on failure
    QString problem; // why it could not be put there, one line for the status bar
};

// Makes sure `folder` is private to this user and holds the class file as carried, writing it
// (whole, then renamed into place) when it is missing or differs.
LauncherPlacement placeLauncherClass(const QString& folder = defaultLauncherFolder());
