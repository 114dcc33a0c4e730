#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What the command line asks of kestrune-check.
struct CheckOptions
{
    QStringList paths;        // files and folders, as given
    QString expectedPassword; // from the environment variable named; empty for none
    QString keyApart;         // the public key given apart from the configurations
    bool json = false;
    bool quiet = false; // notes left out of the lines
};

// The command line read: a check to run, the help or version to print, or a usage mistake.
struct CommandLine
{
    enum class Action
    {
        Check,
        Help,
        Version,
        UsageError,
    };
    Action action = Action::UsageError;
    CheckOptions options;
    QString text; // the help text, or what is wrong with the command line
};

// Reads the arguments (the program's name first). Passwords and keys are taken only from the
// environment and from a key file, never from the arguments themselves, which other users of
// the machine may see in its process list.
CommandLine readCommandLine(const QStringList& arguments, const QProcessEnvironment& environment);
