#include "ListenerOfAnotherUser.h"
#include "ProgramWindows.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>

namespace {

constexpr int WindowTimeoutMs = 30000;
// The later copy waits at most about a second for the running one.
constexpr int LaterCopyTimeoutMs = 10000;
constexpr int ForwardTimeoutMs = 10000;
// The running copy drops a connection that has not asked within two seconds.
constexpr int DropTimeoutMs = 10000;

const QString CoverName = QStringLiteral("Kestrune test cover");
const QString SocketName = QStringLiteral("Kestrune.socket");

} // namespace

// A later start of the built program, on an X server with a window manager: it brings the
// running copy's window to the front, from under another window and out of the minimised
// state, and ends quietly.
class TestRunningCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void laterStartBringsTheWindowForward_data();
    void laterStartBringsTheWindowForward();
    void otherTalkOnTheSocketIsIgnored_data();
    void otherTalkOnTheSocketIsIgnored();
    void anotherUsersListenerIsNotAskedAndTheWindowOpens();

private:
    StartedProgram* start(const QString& program, const QStringList& arguments = {});
    // Starts the program and puts another window over its window; fills m_window and m_cover.
    void openCoveredWindow();
    // Starts a later copy and checks that it ends at once, silently.
    void startLaterCopy();
    // Whether `upper` is stacked above `lower`; empty when the order cannot be read.
    std::optional<bool> isAbove(const QString& upper, const QString& lower);
    QString stacking();

    XSession m_x;
    std::unique_ptr<PrivateRuntimeDir> m_runtime;
    std::vector<std::unique_ptr<StartedProgram>> m_programs;
    StartedProgram* m_running = nullptr;
    QString m_window;
    QString m_cover;
};

void TestRunningCopy::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.lastError()));
    QVERIFY2(m_x.startWindowManager(), qPrintable(m_x.lastError()));
}

void TestRunningCopy::init()
{
    m_runtime = std::make_unique<PrivateRuntimeDir>();
    QVERIFY(m_runtime->isValid());
}

void TestRunningCopy::cleanup()
{
    if (QTest::currentTestFailed()) {
        const QString picture =
            QDir(QStringLiteral(KESTRUNE_ARTIFACTS_DIR))
                .filePath(QStringLiteral("tst_runningcopy-%1-%2-failure.png")
                              .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                   QString::fromLatin1(QTest::currentDataTag())
                                       .replace(QRegularExpression(QStringLiteral("\\W+")),
                                                QStringLiteral("-"))));
        if (m_x.screenshot(QStringLiteral("root"), picture))
            qInfo("screen at the failure: %s", qPrintable(picture));
        qInfo("windows: %s", qPrintable(m_x.windowList()));
        for (const auto& program : m_programs)
            qInfo("%s printed: %s", qPrintable(program->process().program()),
                  qPrintable(program->output()));
    }
    m_programs.clear();
    m_running = nullptr;
    m_window.clear();
    m_cover.clear();
    m_runtime.reset();
}

StartedProgram* TestRunningCopy::start(const QString& program, const QStringList& arguments)
{
    m_programs.push_back(
        std::make_unique<StartedProgram>(m_x, program, m_runtime->path(), arguments));
    StartedProgram* started = m_programs.back().get();
    return started->start() ? started : nullptr;
}

void TestRunningCopy::openCoveredWindow()
{
    m_running = start(QStringLiteral(KESTRUNE_BINARY));
    QVERIFY(m_running);
    m_window = m_x.waitForWindow(MainWindowName, WindowTimeoutMs, &m_running->process());
    QVERIFY2(!m_window.isEmpty(), qPrintable(m_x.lastError()));

    // Another program's window over it, larger all round.
    const std::optional<QRect> place = m_x.geometry(m_window);
    QVERIFY2(place, qPrintable(m_x.lastError()));
    const QRect over = place->adjusted(-60, -60, 60, 60);
    StartedProgram* cover = start(QStringLiteral("xmessage"),
                                  {QStringLiteral("-title"), CoverName, QStringLiteral("-geometry"),
                                   QStringLiteral("%1x%2+%3+%4")
                                       .arg(over.width())
                                       .arg(over.height())
                                       .arg(over.x())
                                       .arg(over.y()),
                                   QStringLiteral("over the window")});
    QVERIFY2(cover, "xmessage could not be started");
    m_cover = m_x.waitForWindow(QLatin1Char('^') + CoverName + QLatin1Char('$'), WindowTimeoutMs,
                                &cover->process());
    QVERIFY2(!m_cover.isEmpty(), qPrintable(m_x.lastError()));
    QVERIFY2(QTest::qWaitFor([&] { return isAbove(m_cover, m_window) == true; }, WindowTimeoutMs),
             qPrintable(QStringLiteral("the cover is not over the window: %1").arg(stacking())));
}

void TestRunningCopy::startLaterCopy()
{
    StartedProgram* later = start(QStringLiteral(KESTRUNE_BINARY));
    QVERIFY(later);
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(later->waitForExit(LaterCopyTimeoutMs),
             qPrintable(QStringLiteral("the later copy still runs after %1 ms; it printed: %2")
                            .arg(LaterCopyTimeoutMs)
                            .arg(later->output())));
    qInfo("the later copy ended after %lld ms", clock.elapsed());
    QCOMPARE(later->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(later->process().exitCode(), 0);
    // Standard output and error together.
    QCOMPARE(later->output(), QString());
}

std::optional<bool> TestRunningCopy::isAbove(const QString& upper, const QString& lower)
{
    const std::optional<QStringList> order = m_x.stackingOrder();
    if (!order || !order->contains(upper) || !order->contains(lower))
        return std::nullopt;
    return order->indexOf(upper) > order->indexOf(lower);
}

QString TestRunningCopy::stacking()
{
    return QStringLiteral("stacking from the bottom: %1 (window %2, cover %3)")
        .arg(m_x.stackingOrder().value_or(QStringList{m_x.lastError()}).join(QLatin1Char(' ')),
             m_window, m_cover);
}

void TestRunningCopy::laterStartBringsTheWindowForward_data()
{
    QTest::addColumn<bool>("minimised");
    // A copy killed before the running one started left its socket file behind.
    QTest::addColumn<bool>("afterAKilledCopy");
    QTest::newRow("covered") << false << false;
    QTest::newRow("minimised") << true << false;
    QTest::newRow("minimised, after a killed copy") << true << true;
    QTest::newRow("covered, after a killed copy") << false << true;
}

void TestRunningCopy::laterStartBringsTheWindowForward()
{
    QFETCH(bool, minimised);
    QFETCH(bool, afterAKilledCopy);

    if (afterAKilledCopy) {
        StartedProgram* killed = start(QStringLiteral(KESTRUNE_BINARY));
        QVERIFY(killed);
        QVERIFY2(!m_x.waitForWindow(MainWindowName, WindowTimeoutMs, &killed->process()).isEmpty(),
                 qPrintable(m_x.lastError()));
        killed->process().kill();
        QVERIFY(killed->waitForExit(WindowTimeoutMs));
        QVERIFY2(m_x.waitForNoWindow(MainWindowName, WindowTimeoutMs), qPrintable(m_x.lastError()));
        const QStringList leftBehind =
            QDir(m_runtime->path())
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY2(leftBehind.contains(SocketName),
                 qPrintable(QStringLiteral("no socket file left behind, only: %1")
                                .arg(leftBehind.join(QLatin1Char(' ')))));
    }

    openCoveredWindow();
    if (QTest::currentTestFailed())
        return;
    if (minimised) {
        const ToolRun minimise =
            m_x.run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), m_window});
        QVERIFY2(minimise.ok(), qPrintable(minimise.describe()));
        QVERIFY2(m_x.waitForNoWindow(MainWindowName, WindowTimeoutMs), qPrintable(m_x.lastError()));
    }

    startLaterCopy();
    if (QTest::currentTestFailed())
        return;

    // The running copy's window, and no other, is shown again and over the cover.
    const bool forward = QTest::qWaitFor(
        [&] {
            const std::optional<QStringList> shown = m_x.visibleWindows(MainWindowName);
            return shown == QStringList{m_window} && isAbove(m_window, m_cover) == true;
        },
        ForwardTimeoutMs);
    QVERIFY2(forward, qPrintable(QStringLiteral("the window did not come forward; shown: %1, %2")
                                     .arg(m_x.visibleWindows(MainWindowName)
                                              .value_or(QStringList{m_x.lastError()})
                                              .join(QLatin1Char(' ')),
                                          stacking())));
    QCOMPARE(m_running->process().state(), QProcess::Running);
}

void TestRunningCopy::otherTalkOnTheSocketIsIgnored_data()
{
    QTest::addColumn<QByteArray>("talk");
    QTest::newRow("another line") << QByteArray("quit\n");
    QTest::newRow("the request twice on one line") << QByteArray("come forwardcome forward\n");
    QTest::newRow("a long stream without a line end") << QByteArray(4 << 20, 'x');
    QTest::newRow("the request without its line end, then silence") << QByteArray("come forward");
}

void TestRunningCopy::otherTalkOnTheSocketIsIgnored()
{
    QFETCH(QByteArray, talk);
    openCoveredWindow();
    if (QTest::currentTestFailed())
        return;

    QLocalSocket socket;
    socket.connectToServer(QDir(m_runtime->path()).filePath(SocketName));
    QVERIFY2(socket.waitForConnected(WindowTimeoutMs), qPrintable(socket.errorString()));
    socket.write(talk);
    // The running copy ends the conversation without an answer, however much comes.
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    while (socket.state() == QLocalSocket::ConnectedState && clock.elapsed() < DropTimeoutMs) {
        socket.waitForBytesWritten(50);
        socket.waitForReadyRead(50);
        answer += socket.readAll();
    }
    QVERIFY2(socket.state() != QLocalSocket::ConnectedState,
             "the running copy keeps an idle or talkative connection open");
    QCOMPARE(answer, QByteArray());
    // A window brought forward would be over the cover within that time.
    QVERIFY2(!QTest::qWaitFor([&] { return isAbove(m_window, m_cover) != false; }, 1000),
             qPrintable(stacking()));
    QCOMPARE(m_running->process().state(), QProcess::Running);

    // And still answers a later start.
    startLaterCopy();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QTest::qWaitFor([&] { return isAbove(m_window, m_cover) == true; }, ForwardTimeoutMs),
             qPrintable(stacking()));
}

// The lock is held, but the one listening where the running copy's socket belongs is another
// user's: a later start tells it nothing and, with no copy of this user's to bring forward,
// opens its own window.
void TestRunningCopy::anotherUsersListenerIsNotAskedAndTheWindowOpens()
{
    if (::geteuid() != 0)
        QSKIP("listening as another user needs root");
    const QByteArray lockPath =
        QFile::encodeName(QDir(m_runtime->path()).filePath(QStringLiteral("Kestrune.lock")));
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(lock >= 0);
    const auto unlock = qScopeGuard([lock] { ::close(lock); });
    QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
    // "nobody" on Debian and most systems; any id other than ours serves.
    ListenerOfAnotherUser listener(QFile::encodeName(QDir(m_runtime->path()).filePath(SocketName)),
                                   65534);
    QVERIFY(listener.isListening());

    StartedProgram* later = start(QStringLiteral(KESTRUNE_BINARY));
    QVERIFY(later);
    const QString window = m_x.waitForWindow(MainWindowName, WindowTimeoutMs, &later->process());
    QCOMPARE(listener.outcome(), int(ListenerOfAnotherUser::Silent));
    QVERIFY2(!window.isEmpty(), qPrintable(m_x.lastError() + QLatin1Char(' ') + later->output()));
    QCOMPARE(later->process().state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestRunningCopy)
#include "tst_runningcopy.moc"
