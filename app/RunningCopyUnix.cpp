#include "RunningCopy.h"

#include "LocalSocketTraits.h"
#include "PrivateFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The whole exchange: one fixed line each way.
constexpr char Request[] = "come forward\n";
constexpr char Answer[] = "ok\n";
// A request is short; anything longer is not one.
constexpr qsizetype LongestRequest = 64;
// A connection that has not asked by then is dropped.
constexpr int ConnectionLifetimeMs = 2000;
// How long a later copy waits for the running one, including a start in which the running
// copy has taken the lock but does not listen yet.
constexpr int AskTimeoutMs = 1000;
constexpr int RetryIntervalMs = 50;
constexpr int Backlog = 8;

// The socket's address, or nothing when the path is too long for one.
std::optional<sockaddr_un> addressOf(const QByteArray& encoded)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

// Where the socket is, "<folder>/<name>.socket", and the address that reaches it. A socket's
// address holds about 100 bytes; for a folder deeper than that, the address names the folder
// through a descriptor of it (Linux: /proc/self/fd/N/...), held open meanwhile, so that a later
// copy always reaches the running one.
class SocketPlace
{
public:
    SocketPlace(const QString& folder, const QString& name)
        : m_path(QFile::encodeName(QDir(folder).filePath(name + QStringLiteral(".socket"))))
    {
        m_address = addressOf(m_path);
        if (m_address)
            return;
        m_folder = openFolderForSocketPath(QFile::encodeName(folder));
        if (m_folder >= 0)
            m_address = addressOf(socketPathThroughFolder(m_folder, QFile::encodeName(name)));
    }
    ~SocketPlace()
    {
        if (m_folder >= 0)
            ::close(m_folder);
    }
    SocketPlace(const SocketPlace&) = delete;
    SocketPlace& operator=(const SocketPlace&) = delete;

    const QByteArray& path() const { return m_path; }
    const std::optional<sockaddr_un>& address() const { return m_address; }

private:
    QByteArray m_path;
    std::optional<sockaddr_un> m_address;
    int m_folder = -1;
};

// A non-blocking descriptor that no child process inherits; -1 on failure (closed then).
int prepared(int fd)
{
    if (fd < 0)
        return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    keepSigpipeAway(fd);
    return fd;
}

bool sendAll(int fd, const char* data, size_t size)
{
    const int Flags = sendFlags();
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, Flags);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

// Waits until fd is ready for events or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

void bringToFront(QWidget* window)
{
    // Restores a minimised window to the state it had, maximised or not.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    // A window manager may decline to hand over the focus; the window is in front anyway.
    window->activateWindow();
}

// One accepted connection: it may ask once, within its lifetime, and is then closed.
class Connection : public QObject
{
public:
    Connection(int fd, const QPointer<QWidget>& window, QObject* parent)
        : QObject(parent), m_fd(fd), m_window(window), m_readable(fd, QSocketNotifier::Read, this)
    {
        connect(&m_readable, &QSocketNotifier::activated, this, &Connection::read);
        QTimer::singleShot(ConnectionLifetimeMs, this, &Connection::end);
    }
    ~Connection() override { ::close(m_fd); }

private:
    void read()
    {
        char buffer[LongestRequest + 1];
        const ssize_t got = ::recv(m_fd, buffer, size_t(LongestRequest + 1 - m_line.size()), 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got <= 0)
            return end();
        m_line.append(buffer, got);
        const qsizetype lineEnd = m_line.indexOf('\n');
        if (lineEnd < 0) {
            if (m_line.size() > LongestRequest)
                end();
            return;
        }
        if (m_line.left(lineEnd + 1) == Request) {
            if (m_window)
                bringToFront(m_window);
            sendAll(m_fd, Answer, sizeof Answer - 1);
        }
        end();
    }

    void end()
    {
        m_readable.setEnabled(false);
        deleteLater();
    }

    const int m_fd;
    const QPointer<QWidget> m_window;
    QSocketNotifier m_readable;
    QByteArray m_line;
};

} // namespace

// The socket the running copy listens on, removed again when it ends.
class RunningCopy::Presence
{
public:
    Presence(int listening, const QByteArray& path, QWidget* window)
        : m_listening(listening), m_path(path), m_window(window)
    {
    }
    ~Presence()
    {
        ::close(m_listening);
        ::unlink(m_path.constData());
    }
    Presence(const Presence&) = delete;
    Presence& operator=(const Presence&) = delete;

    // Connections are children of `owner`, and end with it at the latest.
    void acceptConnections(QObject* owner)
    {
        for (;;) {
            const int fd = prepared(::accept(m_listening, nullptr, nullptr));
            if (fd < 0)
                return; // none left, or this one could not be set up
            // Only this user's own later copies may ask.
            if (!peerIsUser(fd)) {
                ::close(fd);
                continue;
            }
            new Connection(fd, m_window, owner);
        }
    }

private:
    const int m_listening;
    const QByteArray m_path;
    const QPointer<QWidget> m_window;
};

RunningCopy::RunningCopy(const QString& folder, const QString& name, QWidget* window,
                         QObject* parent)
    : QObject(parent)
{
    const SocketPlace place(folder, name);
    const std::optional<sockaddr_un>& address = place.address();
    if (!address)
        return;
    const int fd = prepared(::socket(AF_UNIX, SOCK_STREAM, 0));
    if (fd < 0)
        return;
    // Only a dead copy can have left a socket here: the live one would hold the lock.
    ::unlink(place.path().constData());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(place.path().constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, Backlog) != 0) {
        ::close(fd);
        return;
    }
    m_presence = std::make_unique<Presence>(fd, place.path(), window);
    auto* incoming = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(incoming, &QSocketNotifier::activated, this,
            [this] { m_presence->acceptConnections(this); });
}

// The socket is closed and removed before the connections, children of this object, go.
RunningCopy::~RunningCopy() = default;

bool RunningCopy::askToComeForward(const QString& folder, const QString& name)
{
    const SocketPlace place(folder, name);
    const QString path = QFile::decodeName(place.path());
    const std::optional<sockaddr_un>& address = place.address();
    if (!address)
        return true;
    const QDeadlineTimer deadline(AskTimeoutMs);
    int fd = -1;
    for (;;) {
        // Non-blocking: a running copy that is too busy to take the call must not hold this
        // one past its deadline.
        // A socket someone else put here is not the running copy's: never talk to it.
        if (QFileInfo::exists(path) && !isOwnedByUser(path))
            return false;
        fd = prepared(::socket(AF_UNIX, SOCK_STREAM, 0));
        if (fd < 0)
            return true;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0)
            break;
        if (errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline))
            break;
        // Not listening yet, or never: either way no one to ask once the time is up.
        const bool mayComeUp = errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN;
        ::close(fd);
        if (!mayComeUp || deadline.hasExpired())
            return true;
        QThread::msleep(RetryIntervalMs);
    }
    // And the one listening must be this user's own copy.
    if (!peerIsUser(fd)) {
        ::close(fd);
        return false;
    }
    // The answer says only that the request arrived; the window may still be on its way up.
    if (sendAll(fd, Request, sizeof Request - 1)) {
        char answer[sizeof Answer];
        while (waitFor(fd, POLLIN, deadline)) {
            const ssize_t got = ::recv(fd, answer, sizeof answer, 0);
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            break; // the answer, or the end of the conversation
        }
    }
    ::close(fd);
    return true;
}
