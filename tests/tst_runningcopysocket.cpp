#include "ListenerOfAnotherUser.h"
#include "RunningCopy.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// The running copy's socket, in this process, with later copies played by child processes,
// some of them under another user's id. Changing ids needs root (as in CI); elsewhere the
// cases that need another user are skipped.
class TestRunningCopySocket : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheUsersOwnCopyIsAnswered_data();
    void onlyTheUsersOwnCopyIsAnswered();
    void socketOfAnotherUserIsNeverAsked();
    void listenerOfAnotherUserIsNeverAsked();
#ifdef Q_OS_LINUX
    void longFolderStillBringsTheWindowForward();
#endif
};

namespace {

const QString Name = QStringLiteral("Kestrune");
// "nobody" on Debian and most systems; any id other than ours serves.
constexpr uid_t OtherUser = 65534;

// Runs `body` in a child process, keeping this one's event loop going meanwhile so that the
// running copy can answer. The child's exit code, or -1.
template <typename Body> int inChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    for (int waited = 0; waited < 10000; waited += 20) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        QTest::qWait(20);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

bool becomeOtherUser()
{
    return ::setgid(OtherUser) == 0 && ::setuid(OtherUser) == 0;
}

// In a child: connects, asks, and exits 0 when the answer is "ok", 1 when the connection
// ends without it, and with 2 to 4 when it gets no further than connecting, sending, waiting.
int askRaw(const QByteArray& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 2;
    const char request[] = "come forward\n";
    if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) != ssize_t(sizeof request - 1))
        return 3;
    pollfd readable{fd, POLLIN, 0};
    char answer[8] = {};
    if (::poll(&readable, 1, 3000) != 1)
        return 4;
    return ::recv(fd, answer, sizeof answer, 0) == 3 && std::memcmp(answer, "ok\n", 3) == 0 ? 0 : 1;
}

} // namespace

void TestRunningCopySocket::onlyTheUsersOwnCopyIsAnswered_data()
{
    QTest::addColumn<bool>("otherUser");
    QTest::newRow("same user") << false;
    QTest::newRow("another user") << true;
}

void TestRunningCopySocket::onlyTheUsersOwnCopyIsAnswered()
{
    QFETCH(bool, otherUser);
    if (otherUser && ::geteuid() != 0)
        QSKIP("changing to another user's id needs root");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QWidget window;
    window.showMinimized();
    RunningCopy running(folder.path(), Name, &window);
    const QByteArray path = QFile::encodeName(folder.filePath(Name + QStringLiteral(".socket")));
    QVERIFY(QFile::exists(QString::fromLocal8Bit(path)));
    if (otherUser) {
        // Let the other user reach the socket at all: only the peer check is left to refuse.
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0711), 0);
        QCOMPARE(::chmod(path.constData(), 0666), 0);
    }

    const int answered = inChild([&] {
        if (otherUser && !becomeOtherUser())
            return 9;
        return askRaw(path);
    });
    // 0: answered; 1: connected, and the connection closed without an answer.
    QCOMPARE(answered, otherUser ? 1 : 0);
    QCOMPARE(window.windowState().testFlag(Qt::WindowMinimized), otherUser);
}

void TestRunningCopySocket::socketOfAnotherUserIsNeverAsked()
{
    if (::geteuid() != 0)
        QSKIP("giving a socket to another user needs root");
    // Someone else's socket where the running copy's belongs (as in a shared folder).
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath(Name + QStringLiteral(".socket")));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    QCOMPARE(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    QCOMPARE(::listen(listening, 4), 0);
    QCOMPARE(::chown(path.constData(), OtherUser, OtherUser), 0);

    const bool ours = RunningCopy::askToComeForward(folder.path(), Name);
    const int accepted = ::accept(listening, nullptr, nullptr);
    const int error = errno;
    if (accepted >= 0)
        ::close(accepted);
    ::close(listening);
    QCOMPARE(accepted, -1);
    QCOMPARE(error, EAGAIN);
    QVERIFY(!ours);
}

void TestRunningCopySocket::listenerOfAnotherUserIsNeverAsked()
{
    if (::geteuid() != 0)
        QSKIP("listening as another user needs root");
    // The socket file is this user's, as the running copy's would be, but the one listening
    // on it is another user's: only the peer check can tell.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath(Name + QStringLiteral(".socket")));
    ListenerOfAnotherUser listener(path, OtherUser);
    QVERIFY(listener.isListening());
    QCOMPARE(QFileInfo(QFile::decodeName(path)).ownerId(), ::geteuid());
    const bool ours = RunningCopy::askToComeForward(folder.path(), Name);
    QCOMPARE(listener.outcome(), int(ListenerOfAnotherUser::Silent));
    QVERIFY(!ours);
}

#ifdef Q_OS_LINUX
void TestRunningCopySocket::longFolderStillBringsTheWindowForward()
{
    // A folder so deep that "<folder>/Kestrune.socket" is longer than a socket's address.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QString deep = base.path();
    while (QFile::encodeName(deep).size() <= 200)
        deep += QStringLiteral("/folder");
    QVERIFY(QDir().mkpath(deep));
    QWidget window;
    window.showMinimized();
    RunningCopy running(deep, Name, &window);

    const int code = inChild([&] {
        RunningCopy::askToComeForward(deep, Name);
        return 0;
    });
    QCOMPARE(code, 0);
    QTRY_VERIFY(!window.windowState().testFlag(Qt::WindowMinimized));
    QVERIFY(QFile::exists(QDir(deep).filePath(Name + QStringLiteral(".socket"))));
}

#endif

QTEST_MAIN(TestRunningCopySocket)
#include "tst_runningcopysocket.moc"
