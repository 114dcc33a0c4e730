#include "KeyToolCommand.h"

#include "JavaFinder.h"
#include "JavaLauncherVersion.h"

#include <QDir>
#include <QFileInfo>

QString findJavaLauncher()
{
    return javaLauncherOnPath(JavaSearchRoots::ofThisSystem().pathEntries);
}

KeyToolCommand makeKeyToolCommand(const QString& jarPath, const QString& password,
                                  const QString& javaLauncher, const QStringList& moreJvmOptions)
{
    KeyToolCommand command;
    command.program = javaLauncher;
    for (const char* option : JvmOptions)
        command.arguments.append(QString::fromLatin1(option));
    command.arguments += moreJvmOptions;
    command.arguments +=
        {QStringLiteral("-cp"), QDir::toNativeSeparators(QFileInfo(jarPath).absoluteFilePath()),
         QString::fromLatin1(KeyToolClass)};
    if (!password.isEmpty())
        command.arguments.append(password);
#ifndef Q_OS_WIN
    command.argumentsInFile = !javaLauncher.isEmpty() && launcherReadsArgumentFiles(javaLauncher);
    command.passwordVisibleToOthers =
        !javaLauncher.isEmpty() && !command.argumentsInFile && !password.isEmpty();
#endif
    return command;
}
