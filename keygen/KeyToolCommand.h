#pragma once

#include <QString>
#include <QStringList>

// The class the Druid jar runs to make a key pair and encrypt a password.
inline constexpr char KeyToolClass[] = "com.alibaba.druid.filter.config.ConfigTools";

// A program and its argument vector; never joined into a shell line.
struct KeyToolCommand
{
    QString program; // absolute path of the Java launcher, empty when it was not found
    QStringList arguments;
};

// The Java launcher's file name on this platform ("java.exe" on Windows, so that a
// "java.bat" or "java.cmd" found earlier on the search path is never picked).
QString javaLauncherName();

// Looks the launcher up on the absolute entries of the search path only: never in the
// current folder or the program's own folder. Empty when there is none.
QString findJavaLauncher();

// java -cp <absolute jar path> com.alibaba.druid.filter.config.ConfigTools [password]
// The jar path is made absolute so that a typed "@name" or "-name" is never read by the
// launcher as an argument file or an option. An empty password adds no argument.
KeyToolCommand BuildCommandLine(const QString& jarPath, const QString& password,
                                const QString& javaLauncher = findJavaLauncher());
