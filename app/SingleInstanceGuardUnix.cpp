#include "SingleInstanceGuard.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// flock on an open descriptor: the system drops it when the process ends, however it ends.
class SingleInstanceGuard::Lock
{
public:
    explicit Lock(int fd) : m_fd(fd) {}
    // The file stays: removing it could let two copies lock two different files.
    ~Lock() { ::close(m_fd); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    const int m_fd;
};

SingleInstanceGuard::SingleInstanceGuard(const QString& name) : m_name(name) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

SingleInstanceGuard::Attempt SingleInstanceGuard::tryLock(const QString& path)
{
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
        m_lock = std::make_unique<Lock>(fd);
        return Attempt::Acquired;
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return error == EWOULDBLOCK ? Attempt::Held : Attempt::Unusable;
}

QString SingleInstanceGuard::systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
