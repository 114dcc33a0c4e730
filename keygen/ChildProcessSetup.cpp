#include "ChildProcessSetup.h"

#include "WindowsCommandLine.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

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
    Q_UNUSED(process);
#ifdef Q_OS_UNIX
    // A program that cannot be run (missing, not executable, not a program, a bad #! line)
    // is reported by the forked child, while the descriptors stay free. A start that failed
    // for want of descriptors is reported at once, with the table still full: then there is
    // no room for a pipe now either.
    int probe[2];
    if (::pipe(probe) == 0) {
        ::close(probe[0]);
        ::close(probe[1]);
        return RunOutcome::ProcessFailed;
    }
    return errno == EMFILE || errno == ENFILE ? RunOutcome::PipeFailed : RunOutcome::ProcessFailed;
#else
    return RunOutcome::ProcessFailed;
#endif
}
