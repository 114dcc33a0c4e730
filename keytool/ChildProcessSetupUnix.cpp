#include "ChildProcessSetup.h"

#include "JavaArgumentFile.h"
#include "Utf8Locale.h"

#include <QProcessEnvironment>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

// This program's end of the argument pipe's reading side, closed once the child has its own
// copy (or could not be started).
class InheritedReadEnd : public QObject
{
public:
    InheritedReadEnd(int fd, QProcess& process) : QObject(&process), m_fd(fd)
    {
        connect(&process, &QProcess::started, this, &QObject::deleteLater);
        connect(&process, &QProcess::errorOccurred, this, &QObject::deleteLater);
    }
    ~InheritedReadEnd() override { ::close(m_fd); }

private:
    const int m_fd;
};

// A pipe holding the whole argument file, its writing side already closed so that the
// launcher reads to the end without waiting; -1 when it cannot be made. Nothing touches the
// disk. The reading side does not survive an exec unless the child clears the flag.
int filledPipe(const QByteArray& content)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return -1;
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
#ifdef F_SETPIPE_SZ
    // A very long password may not fit the pipe's usual 64 KiB; the pipe can grow.
    if (content.size() > 32 * 1024)
        ::fcntl(ends[1], F_SETPIPE_SZ, int(content.size()) + 4096);
#endif
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n =
            ::write(ends[1], content.constData() + written, size_t(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // full: the child could never read it all
        written += n;
    }
    ::close(ends[1]);
    if (written < content.size()) {
        ::close(ends[0]);
        return -1;
    }
    return ends[0];
}

} // namespace

bool prepareChildProcess(QProcess& process, const KeyToolCommand& command)
{
    process.setProgram(command.program);
    int argumentFile = -1;
    if (command.argumentsInFile) {
        // The command line then reads "java @/dev/fd/N", and the password is on no command line.
        argumentFile = filledPipe(javaArgumentFile(command.arguments));
        if (argumentFile < 0)
            return false;
        new InheritedReadEnd(argumentFile, process);
        process.setArguments({QStringLiteral("@/dev/fd/%1").arg(argumentFile)});
    } else {
        process.setArguments(command.arguments);
    }

    // Java decodes its arguments, the jar path and the password, in the charset of the
    // locale it runs in: under LC_ALL=C, or with no locale set, a Chinese password would
    // arrive as replacement characters. Only the locale is changed.
    if (const QByteArray locale = utf8LocaleName(); !locale.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        process.setProcessEnvironment(environment);
    }

#ifdef Q_OS_LINUX
    // The key tool dies with this program, whatever ends it (even SIGKILL), rather than go on
    // under init with the password among its arguments. The signal follows the thread that
    // started the child, which is the main thread. A parent that is already gone when the
    // child gets here is noticed by the changed parent id.
    const pid_t parent = ::getpid();
#endif
    process.setChildProcessModifier([=] {
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
#endif
        if (argumentFile >= 0)
            ::fcntl(argumentFile, F_SETFD, 0);
    });
    return true;
}

RunOutcome startFailureOutcome(const QProcess& process)
{
    Q_UNUSED(process);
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
}
