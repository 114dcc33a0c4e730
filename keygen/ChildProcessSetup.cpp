#include "ChildProcessSetup.h"

#include "WindowsCommandLine.h"

#include <QFileInfo>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

void prepareChildProcess(QProcess& process, const KeyToolCommand& command)
{
    process.setProgram(command.program);
#ifdef Q_OS_WIN
    // QProcess quotes only arguments with blanks; the Java launcher would expand an
    // unquoted * or ? itself, so the whole argument line is built here.
    process.setArguments({});
    process.setNativeArguments(joinWindowsArguments(command.arguments));
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
#else
    process.setArguments(command.arguments);
#endif
}

RunOutcome startFailureOutcome(const QProcess& process)
{
#ifdef Q_OS_UNIX
    // A program that cannot be run is reported by the forked child, so when the program is
    // a runnable file, the start failed before that: no descriptors for the pipes (or no
    // room to fork).
    const QFileInfo program(process.program());
    if (program.isFile() && program.isExecutable())
        return RunOutcome::PipeFailed;
#else
    Q_UNUSED(process);
#endif
    return RunOutcome::ProcessFailed;
}
