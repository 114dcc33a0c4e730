/*
 * Takes the program from the command line to its exit status: the paths are checked first, and the
 * one list of checks then gives both the output and the status.
 */
#include "CheckOptions.h"
#include "CheckTotals.h"
#include "ConsoleOutput.h"
#include "JsonOutput.h"
#include "PathsCheck.h"
#include "TextOutput.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    useUtf8Console();
    // QCoreApplication::arguments() needs the application object, so that is made first.
    const CommandLine line =
        readCommandLine(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment());
    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        writeOut(stdout, line.text.toUtf8());
        return 0;
    case CommandLine::Action::UsageError:
        // Goes to stderr, so a tool reading results from stdout never gets this text. An unread
        // file ends with status 2 as well.
        writeOut(stderr, QStringLiteral("kestrune-check：").toUtf8() + line.text.toUtf8());
        return 2;
    case CommandLine::Action::Check:
        break;
    }
    const QList<FileCheck> checks = checkPaths(line.options);
    writeOut(stdout, line.options.json ? jsonOutput(checks)
                                       : textOutput(checks, line.options.quiet).toUtf8());
    return exitStatus(totalsOf(checks));
}
