#include "KeyToolCommand.h"

#include "JavaLauncherVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString javaLauncherName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("java.exe");
#else
    return QStringLiteral("java");
#endif
}

QString findJavaLauncher()
{
    // Relative or empty entries of PATH would resolve against the current folder.
    QStringList absoluteEntries;
    const QString path = qEnvironmentVariable("PATH");
    for (const QString& entry : path.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry))
            absoluteEntries.append(entry);
    }
    if (absoluteEntries.isEmpty())
        return {};
    return QStandardPaths::findExecutable(javaLauncherName(), absoluteEntries);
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
