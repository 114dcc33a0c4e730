/*
 * Starts a private D-Bus session bus, asks it for the address of the accessibility bus behind it,
 * and reads a program's accessible objects from there by running gdbus. start() has to succeed
 * first, since it fills in both addresses: environment() hands the session address to the program,
 * and call() uses the accessibility address. tree() asks the registry for the first application
 * and walk() then descends from it, with several gdbus runs per object. A failure leaves its
 * reason in m_error through fail().
 */
#include "AccessibilityBus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

// Tree depth beyond which the walk stops: the window is a few levels deep.
constexpr int MaximumDepth = 12;

// (bus name, object path) in GetChildren's answer; gdbus names the type on the first only.
const QString ChildPattern = QStringLiteral("\\('([^']*)', (?:objectpath )?'([^']*)'\\)");

// gdbus prints strings as 'text' with backslash escapes.
QString unquoted(const QString& text)
{
    // Finds the first quoted string wherever it stands, so "(<'OK'>,)" gives OK. A backslash is
    // matched together with the character after it, so an escaped quote does not end the string.
    static const QRegularExpression quoted(QStringLiteral("'((?:[^'\\\\]|\\\\.)*)'"));
    const QRegularExpressionMatch match = quoted.match(text);
    if (!match.hasMatch())
        return {};
    QString value = match.captured(1);
    value.replace(QStringLiteral("\\'"), QStringLiteral("'"));
    value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return value;
}

} // namespace

AccessibilityBus::~AccessibilityBus()
{
    // The pointer is null when start() failed early. The bus is ended here, before the members are
    // destroyed, because its socket lies in the m_runtime folder.
    if (m_daemon && m_daemon->state() != QProcess::NotRunning) {
        // The accessibility bus launcher it started ends with its bus.
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(5000)) {
            m_daemon->kill();
            m_daemon->waitForFinished(5000);
        }
    }
}

// The XSession must be running already, since its environment supplies the display for whatever
// the bus starts.
bool AccessibilityBus::start()
{
    for (const auto& [tool, package] :
         {std::pair{QStringLiteral("dbus-daemon"), QStringLiteral("dbus-daemon")},
          std::pair{QStringLiteral("gdbus"), QStringLiteral("libglib2.0-bin")}}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return fail(QStringLiteral("%1 is not installed (Debian package %2); "
                                       "scripts/setup-debian.sh installs it")
                            .arg(tool, package));
    }
    if (!m_runtime.isValid())
        return fail(QStringLiteral("no runtime folder for the buses"));
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    m_daemon = std::make_unique<QProcess>();
#ifdef Q_OS_LINUX
    // This runs in the child between fork and exec, where only async-signal-safe calls are
    // allowed. Linux ties the signal to the thread that started the child, so that thread has to
    // outlive the use of the bus.
    m_daemon->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    // The launcher of the accessibility bus is started by this bus, with its environment: the
    // private X display, and a runtime folder of its own for the second bus's socket.
    QProcessEnvironment environment = m_session.environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_daemon->setProcessEnvironment(environment);
    // With --nofork the bus stays our direct child, so its state can be watched and the destructor
    // can end it.
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1"),
                     QStringLiteral("--address=unix:dir=") + m_runtime.path()});
    if (!m_daemon->waitForStarted(15000))
        return fail(QStringLiteral("dbus-daemon could not be started"));
    QByteArray printed;
    const QDeadlineTimer deadline(15000);
    // The address may arrive in pieces, so reading goes on to the line end. The short waits let a
    // bus that has ended be noticed well before the 15 seconds are over.
    while (!printed.contains('\n') && !deadline.hasExpired() &&
           m_daemon->state() == QProcess::Running) {
        m_daemon->waitForReadyRead(200);
        printed += m_daemon->readAllStandardOutput();
    }
    m_sessionAddress = QString::fromUtf8(printed.trimmed());
    if (m_sessionAddress.isEmpty())
        return fail(QStringLiteral("dbus-daemon gave no address: %1")
                        .arg(QString::fromUtf8(m_daemon->readAllStandardError())));

    // Calling this name makes the session bus start the accessibility launcher when it is not
    // running yet. The answer is a tuple such as "('unix:path=...',)", from which unquoted() takes
    // the address.
    ToolRun address =
        m_session.run(QStringLiteral("gdbus"),
                      {QStringLiteral("call"), QStringLiteral("--address"), m_sessionAddress,
                       QStringLiteral("--dest"), QStringLiteral("org.a11y.Bus"),
                       QStringLiteral("--object-path"), QStringLiteral("/org/a11y/bus"),
                       QStringLiteral("--method"), QStringLiteral("org.a11y.Bus.GetAddress")});
    m_accessibilityAddress = unquoted(QString::fromUtf8(address.out));
    if (!address.ok() || m_accessibilityAddress.isEmpty())
        return fail(QStringLiteral("no accessibility bus (Debian package at-spi2-core): ") +
                    address.describe());
    return true;
}

// Starts from an empty environment and holds just the additions, so it is no use as a program's
// whole environment. Call it after start(), when the session address is known.
QProcessEnvironment AccessibilityBus::environment() const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
    // What a running screen reader switches on through the bus's status.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return environment;
}

// The list holds the method's name followed by its arguments, as gdbus expects them after
// --method.
std::optional<QString> AccessibilityBus::call(const QString& destination, const QString& path,
                                              const QStringList& method)
{
    const ToolRun run = m_session.run(
        QStringLiteral("gdbus"),
        QStringList{QStringLiteral("call"), QStringLiteral("--address"), m_accessibilityAddress,
                    QStringLiteral("--dest"), destination, QStringLiteral("--object-path"), path,
                    QStringLiteral("--method")} +
            method);
    if (!run.ok()) {
        fail(run.describe());
        return std::nullopt;
    }
    return QString::fromUtf8(run.out);
}

std::optional<QList<AccessibleNode>> AccessibilityBus::tree()
{
    const QString root = QStringLiteral("/org/a11y/atspi/accessible/root");
    const std::optional<QString> applications =
        call(QStringLiteral("org.a11y.atspi.Registry"), root,
             {QStringLiteral("org.a11y.atspi.Accessible.GetChildren")});
    if (!applications)
        return std::nullopt;
    static const QRegularExpression child(ChildPattern);
    // Takes the first application listed, so the program to be read should be the only one on this
    // bus.
    const QRegularExpressionMatch first = child.match(*applications);
    if (!first.hasMatch()) {
        fail(QStringLiteral("no application on the accessibility bus: ") + *applications);
        return std::nullopt;
    }
    QList<AccessibleNode> nodes;
    if (!walk(first.captured(1), first.captured(2), 0, &nodes))
        return std::nullopt;
    return nodes;
}

// Role and children come from methods, but the name is a property and needs Properties.Get. One
// failed call fails the whole walk, and tree() then drops the nodes gathered so far.
bool AccessibilityBus::walk(const QString& application, const QString& path, int depth,
                            QList<AccessibleNode>* nodes)
{
    const std::optional<QString> role =
        call(application, path, {QStringLiteral("org.a11y.atspi.Accessible.GetRoleName")});
    const std::optional<QString> name =
        call(application, path,
             {QStringLiteral("org.freedesktop.DBus.Properties.Get"),
              QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
    const std::optional<QString> children =
        call(application, path, {QStringLiteral("org.a11y.atspi.Accessible.GetChildren")});
    if (!role || !name || !children)
        return false;
    // The parent is added before its children, so order and depth together give back the nesting.
    nodes->append({path, unquoted(*role), unquoted(*name), depth});
    // An object at depth 12 is still listed but its children are not, which also ends the
    // recursion if objects refer to each other in a circle.
    if (depth >= MaximumDepth)
        return true;
    static const QRegularExpression child(ChildPattern);
    for (const QRegularExpressionMatch& match : child.globalMatch(*children)) {
        // Each child brings its own bus name, which need not be that of its parent.
        if (!walk(match.captured(1), match.captured(2), depth + 1, nodes))
            return false;
    }
    return true;
}

bool AccessibilityBus::fail(const QString& message)
{
    m_error = message;
    return false;
}
