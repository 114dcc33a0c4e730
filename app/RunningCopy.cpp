#include "RunningCopy.h"

// Windows builds have no Qt Network; RunningCopyWindows.cpp stands in there.
#ifndef Q_OS_WIN

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

// The whole exchange: one fixed line each way.
constexpr char Request[] = "come forward\n";
constexpr char Answer[] = "ok\n";
// A request is short; anything longer is not one.
constexpr qint64 LongestRequest = 64;
// A connection that has not asked by then is dropped.
constexpr int ConnectionLifetimeMs = 2000;
// How long a later copy waits for the running one, including a start in which the running
// copy has taken the lock but does not listen yet.
constexpr int AskTimeoutMs = 1000;
constexpr int RetryIntervalMs = 50;

QString socketPath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name + QStringLiteral(".socket"));
}

void bringToFront(QWidget* window)
{
    // Restores a minimised window to the state it had, maximised or not.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    // A window manager may decline to hand over the focus; the window is in front anyway.
    window->activateWindow();
}

} // namespace

RunningCopy::RunningCopy(const QString& folder, const QString& name, QWidget* window,
                         QObject* parent)
    : QObject(parent), m_window(window), m_server(new QLocalServer(this))
{
    const QString path = socketPath(folder, name);
    // Only a dead copy can have left a socket here: the live one would hold the lock.
    QLocalServer::removeServer(path);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = m_server->nextPendingConnection()) {
            connection->setReadBufferSize(LongestRequest);
            connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            connect(connection, &QLocalSocket::readyRead, this,
                    [this, connection] { answer(connection); });
            QTimer::singleShot(ConnectionLifetimeMs, connection, [connection] {
                connection->abort();
                connection->deleteLater();
            });
        }
    });
    m_server->listen(path);
}

RunningCopy::~RunningCopy() = default;

void RunningCopy::answer(QLocalSocket* connection)
{
    if (!connection->canReadLine()) {
        if (connection->bytesAvailable() >= LongestRequest)
            connection->abort();
        return;
    }
    const QByteArray line = connection->readLine(LongestRequest + 1);
    if (line != Request) {
        connection->abort();
        return;
    }
    if (m_window)
        bringToFront(m_window);
    connection->write(Answer);
    connection->disconnectFromServer();
}

void RunningCopy::askToComeForward(const QString& folder, const QString& name)
{
    const QString path = socketPath(folder, name);
    const QDeadlineTimer deadline(AskTimeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        // Not listening yet, or never: either way no one to ask once the time is up.
        const bool mayComeUp = socket.error() == QLocalSocket::ServerNotFoundError ||
                               socket.error() == QLocalSocket::ConnectionRefusedError;
        if (!mayComeUp || deadline.hasExpired())
            return;
        QThread::msleep(RetryIntervalMs);
    }
    socket.write(Request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return;
    // The answer says only that the request arrived; the window may still be on its way up.
    while (!socket.canReadLine() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
    }
}

#endif
