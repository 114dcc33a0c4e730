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

void setUpChildProcess(QProcess& process, const KeyToolCommand& command)
{
    process.setProgram(command.program);
    // QProcess quotes only arguments with blanks; the Java launcher would expand an
    // unquoted * or ? itself, so the whole argument line is built here.
    process.setArguments({});
    process.setNativeArguments(joinWindowsArguments(command.arguments));
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
    QObject::connect(&process, &QProcess::started, &process,
                     [&process] { holdInJob(process.processId()); });
}

RunOutcome startFailureOutcome()
{
    return RunOutcome::ProcessFailed;
}
