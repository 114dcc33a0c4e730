#include "SingleInstanceGuard.h"

#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Names tried in turn in one folder; every copy tries them in the same order.
constexpr int NamesPerFolder = 3;

QString lockName(const QString& name, int attempt)
{
    return attempt == 0 ? name + QStringLiteral(".lock")
                        : QStringLiteral("%1-%2.lock").arg(name).arg(attempt + 1);
}

QString systemError()
{
#ifdef Q_OS_WIN
    return QString::number(::GetLastError());
#else
    return QString::fromLocal8Bit(std::strerror(errno));
#endif
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString& name) : m_name(name) {}

SingleInstanceGuard::~SingleInstanceGuard()
{
    // The file stays: removing it could let two copies lock two different files.
#ifdef Q_OS_WIN
    if (m_handle)
        ::CloseHandle(m_handle);
#else
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire()
{
    QStringList problems;
    // The runtime folder is made by the session, or by Qt when there is none; the cache
    // folder, the fallback, may have to be made.
    struct Place
    {
        QString folder;
        bool mayBeMade;
    };
    const Place places[] = {
        {QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), false},
        {QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation), true}};
    for (const auto& [folder, mayBeMade] : places) {
        if (folder.isEmpty())
            continue;
        if (mayBeMade && !QDir().mkpath(folder)) {
            problems.append(QStringLiteral("%1 cannot be made").arg(folder));
            continue;
        }
        // Another user able to write here could hold the lock first, or listen in our place.
        if (QString why; !isPrivateFolder(folder, &why)) {
            problems.append(why);
            continue;
        }
        for (int attempt = 0; attempt < NamesPerFolder; ++attempt) {
            const QString path = QDir(folder).filePath(lockName(m_name, attempt));
            switch (tryLock(path)) {
            case Attempt::Acquired:
                m_folder = folder;
                return Result::Acquired;
            case Attempt::Held:
                m_folder = folder;
                return Result::AlreadyRunning;
            case Attempt::Unusable:
                problems.append(QStringLiteral("%1: %2").arg(path, systemError()));
                break;
            }
        }
    }
    m_problem = problems.isEmpty() ? QStringLiteral("no runtime or cache folder")
                                   : problems.join(QStringLiteral("; "));
    return Result::Unavailable;
}

SingleInstanceGuard::Attempt SingleInstanceGuard::tryLock(const QString& path)
{
#ifdef Q_OS_WIN
    // Opened in a way that lets others open it too, so that only the lock decides.
    const HANDLE file =
        ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Attempt::Unusable;
    OVERLAPPED start{};
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start)) {
        m_handle = file;
        return Attempt::Acquired;
    }
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    ::SetLastError(error);
    return error == ERROR_LOCK_VIOLATION ? Attempt::Held : Attempt::Unusable;
#else
    // Never through a symlink, never blocking on a pipe, and not inherited by the key tool,
    // which would otherwise hold the lock on after this program has gone.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return Attempt::Unusable;
    struct stat status = {};
    // Someone else's file (root's, say) would let them keep every copy from starting.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EEXIST;
        return Attempt::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_fd = fd;
        return Attempt::Acquired;
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return error == EWOULDBLOCK ? Attempt::Held : Attempt::Unusable;
#endif
}
