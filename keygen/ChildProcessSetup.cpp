#include "ChildProcessSetup.h"

#include "WindowsCommandLine.h"

#include <QProcessEnvironment>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <clocale>
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>
#endif

#ifdef Q_OS_MACOS
#include <xlocale.h>
#endif

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

#ifdef Q_OS_UNIX
bool isUtf8Locale(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, name.constData(), locale_t(nullptr));
    if (locale == locale_t(nullptr))
        return false; // not installed
    const char* codeset = ::nl_langinfo_l(CODESET, locale);
    const bool utf8 =
        codeset && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0);
    ::freelocale(locale);
    return utf8;
}

#endif

#ifdef Q_OS_WIN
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
#endif

} // namespace

#ifdef Q_OS_UNIX
QByteArray utf8LocaleName()
{
    static const QByteArray name = [] {
        const QByteArray candidates[] = {"C.UTF-8",           "C.utf8",        qgetenv("LC_ALL"),
                                         qgetenv("LC_CTYPE"), qgetenv("LANG"), "en_US.UTF-8",
                                         "en_US.utf8"};
        for (const QByteArray& candidate : candidates) {
            if (isUtf8Locale(candidate))
                return candidate;
        }
        return QByteArray();
    }();
    return name;
}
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
    QObject::connect(&process, &QProcess::started, &process,
                     [&process] { holdInJob(process.processId()); });
#else
    process.setArguments(command.arguments);
#endif

#ifdef Q_OS_UNIX
    // Java decodes its arguments, the jar path and the password, in the charset of the
    // locale it runs in: under LC_ALL=C, or with no locale set, a Chinese password would
    // arrive as replacement characters. Only the locale is changed.
    if (const QByteArray locale = utf8LocaleName(); !locale.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        process.setProcessEnvironment(environment);
    }
#endif

#ifdef Q_OS_LINUX
    // The key tool dies with this program, whatever ends it (even SIGKILL), rather than go on
    // under init with the password on its command line. The signal follows the thread that
    // started the child, which is the main thread. A parent that is already gone when the
    // child gets here is noticed by the changed parent id.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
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
