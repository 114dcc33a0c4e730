/*
 * Prepares the two halves of a key tool run: the command line, which carries no password, and the
 * input bytes, which do.
 */
#include "KeyToolCommand.h"

#include "SecretMemory.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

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
    // toUtf8(), as the key set is checked against, also for text that is not valid UTF-16.
    QByteArray bytes = password.toUtf8();
    // A password of 5 bytes needs 9 and is padded to 4096; one of more than 4092 bytes makes the
    // buffer larger.
    QByteArray input(qMax(4 + bytes.size(), LauncherInputMinimum), '\0');
    qToBigEndian(quint32(bytes.size()), input.data());
    std::copy(bytes.cbegin(), bytes.cend(), input.begin() + 4);
    // Clears this copy only; the returned buffer still holds the password.
    wipe(bytes);
    return input;
}
