#include "ChildProcessSetup.h"

#include "WindowsCommandLine.h"

#include <qt_windows.h>

namespace {

// A job that ends every process in it when its last handle closes, which the system does
// when this program ends, however it ends.
HANDLE childJob()
{
    static const HANDLE job = [] {
        HANDLE handle = ::CreateJobObjectW(nullptr, nullptr);
        if (!handle)
            return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!::SetInformationJobObject(handle, JobObjectExtendedLimitInformation, &limits,
                                       sizeof limits)) {
            ::CloseHandle(handle);
            return HANDLE(nullptr);
        }
        return handle;
    }();
    return job;
}

void holdInJob(qint64 processId)
{
    const HANDLE job = childJob();
    if (!job)
        return;
    const HANDLE child =
        ::OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(processId));
    if (!child)
        return;
    ::AssignProcessToJobObject(job, child);
    ::CloseHandle(child);
}

} // namespace

bool prepareChildProcess(QProcess& process, const KeyToolCommand& command)
{
    // The password stays on the command line here: other users cannot read a process's
    // command line on Windows without administrator rights, while an argument file would be
    // read by the launcher in the ANSI code page byte by byte (a DBCS trail byte 0x5C acts as
    // an escape) and would need a named pipe with an owner-only access list.
    process.setProgram(command.program);
    // QProcess quotes only arguments with blanks; the Java launcher would expand an
    // unquoted * or ? itself, so the whole argument line is built here.
    process.setArguments({});
    process.setNativeArguments(joinWindowsArguments(command.arguments));
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
    QObject::connect(&process, &QProcess::started, &process,
                     [&process] { holdInJob(process.processId()); });
    return true;
}

RunOutcome startFailureOutcome(const QProcess& process)
{
    Q_UNUSED(process);
    return RunOutcome::ProcessFailed;
}
