#include "KeyToolCommand.h"

#include "JavaFinder.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

QString findJavaLauncher()
{
    return javaLauncherOnPath(JavaSearchRoots::ofThisSystem().pathEntries);
}

KeyToolCommand makeKeyToolCommand(const QString& jarPath, const QString& launcherFolder,
                                  const QString& javaLauncher)
{
    KeyToolCommand command;
    command.program = javaLauncher;
    for (const char* option : JvmOptions)
        command.arguments.append(QString::fromLatin1(option));
    command.arguments += {QStringLiteral("-cp"),
                          QDir::toNativeSeparators(QFileInfo(launcherFolder).absoluteFilePath()) +
                              QDir::listSeparator() +
                              QDir::toNativeSeparators(QFileInfo(jarPath).absoluteFilePath()),
                          QString::fromLatin1(LauncherClass), QString::fromLatin1(KeyToolClass)};
    return command;
}

QByteArray launcherInput(const QString& password)
{
    const QByteArray bytes = password.toUtf8();
    QByteArray input(4, '\0');
    qToBigEndian(quint32(bytes.size()), input.data());
    return input + bytes;
}
