/*
 * Builds a private accessibility set-up for the bench and takes it down again. The constructor
 * starts a session bus, asks it for the accessibility bus's address, which brings that bus up, and
 * then starts a listener on that address. Each step needs what the one before it printed or
 * answered, so the order is fixed. Programs under test get the session address through
 * environment().
 */
#include "ScreenReaderBus.h"

#include "BenchSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

// Applies to each wait by itself (a process starting, its first line, the bus call), so the
// constructor as a whole can take longer.
constexpr int StartTimeoutMs = 15000;

// A helper process of the bench must not outlive it, even when the bench is killed.
void endWithTheBench(QProcess& process)
{
#ifdef Q_OS_LINUX
    // Runs in the child between fork and exec, so it has to be set before start(). The death
    // signal stays in force across the exec.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#else
    Q_UNUSED(process);
#endif
}

// The first line the process prints, trimmed; empty if it ends or is silent for too long.
QString firstLine(QProcess& process)
{
    if (!process.waitForStarted(StartTimeoutMs))
        return {};
    QByteArray printed;
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!printed.contains('\n') && !deadline.hasExpired() &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        printed += process.readAllStandardOutput();
    }
    // With no line break indexOf gives -1 and left(-1) is empty, so half a line is not taken for
    // an address.
    return QString::fromUtf8(printed.left(printed.indexOf('\n'))).trimmed();
}

// Asks politely first and kills after 5 s. A null pointer or a process that has already ended is
// left alone.
void stop(QProcess* process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

} // namespace

ScreenReaderBus::ScreenReaderBus()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        throw BenchError("dbus-daemon is not installed (Debian package dbus-daemon)");
    if (!m_runtime.isValid())
        throw BenchError("no runtime folder for the buses");
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The accessibility bus's launcher is started by this bus, with its environment: a runtime
    // folder of its own for the second bus's socket.
    m_daemon = std::make_unique<QProcess>();
    endWithTheBench(*m_daemon);
    QProcessEnvironment daemonEnvironment = QProcessEnvironment::systemEnvironment();
    daemonEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_daemon->setProcessEnvironment(daemonEnvironment);
    m_daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1"),
                     QStringLiteral("--address=unix:dir=") + m_runtime.path()});
    // --print-address=1 makes the daemon write its address to standard output, so the first line
    // is the address.
    m_sessionAddress = firstLine(*m_daemon);
    if (m_sessionAddress.isEmpty())
        throw BenchError("dbus-daemon gave no address");

    {
        const QString name = QStringLiteral("bench-session");
        QDBusConnection session = QDBusConnection::connectToBus(m_sessionAddress, name);
        const QDBusMessage reply =
            session.call(QDBusMessage::createMethodCall(
                             QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                         QDBus::Block, StartTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            m_accessibilityAddress = reply.arguments().first().toString();
        const QString error = reply.errorMessage();
        QDBusConnection::disconnectFromBus(name);
        if (m_accessibilityAddress.isEmpty())
            throw BenchError("no accessibility bus (Debian package at-spi2-core): " +
                             error.toStdString());
    }

    m_listener = std::make_unique<QProcess>();
    endWithTheBench(*m_listener);
    m_listener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_listener->start(QStringLiteral(SCREEN_READER_LISTENER), {m_accessibilityAddress});
    // A throw here skips the destructor, but the members already built are destroyed, and QProcess
    // kills a child that still runs.
    if (firstLine(*m_listener) != QLatin1String("ready"))
        throw BenchError("the screen reader's stand-in did not start");
}

ScreenReaderBus::~ScreenReaderBus()
{
    // The listener goes first, while the bus it is connected to still exists.
    stop(m_listener.get());
    // The accessibility bus and its registry end with the session bus.
    stop(m_daemon.get());
}

// Gives the session bus alone: the program finds the accessibility bus through org.a11y.Bus, as
// the constructor did.
QProcessEnvironment ScreenReaderBus::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return environment;
}
