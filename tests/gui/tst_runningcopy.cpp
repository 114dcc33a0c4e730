#include "ProgramWindows.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

namespace {

constexpr int WindowTimeoutMs = 30000;
// The later copy waits at most about a second for the running one.
constexpr int LaterCopyTimeoutMs = 10000;
constexpr int ForwardTimeoutMs = 10000;

const QString CoverName = QStringLiteral("Kestrune test cover");

} // namespace

// A later start of the built program, on an X server with a window manager: it brings the
// running copy's window to the front, from under another window and out of the minimised
// state, and ends quietly.
class TestRunningCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void laterStartBringsTheWindowForward_data();
    void laterStartBringsTheWindowForward();

private:
    StartedProgram* start(const QString& program, const QString& runtimeDir,
                          const QStringList& arguments = {});
    // Whether `upper` is stacked above `lower`; empty when the order cannot be read.
    std::optional<bool> isAbove(const QString& upper, const QString& lower);

    XSession m_x;
    std::vector<std::unique_ptr<StartedProgram>> m_programs;
};

void TestRunningCopy::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.lastError()));
    QVERIFY2(m_x.startWindowManager(), qPrintable(m_x.lastError()));
}

void TestRunningCopy::cleanup()
{
    if (QTest::currentTestFailed()) {
        const QString picture =
            QDir(QStringLiteral(KESTRUNE_ARTIFACTS_DIR))
                .filePath(QStringLiteral("tst_runningcopy-%1-failure.png")
                              .arg(QString::fromLatin1(QTest::currentDataTag())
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
}

StartedProgram* TestRunningCopy::start(const QString& program, const QString& runtimeDir,
                                       const QStringList& arguments)
{
    m_programs.push_back(std::make_unique<StartedProgram>(m_x, program, runtimeDir, arguments));
    StartedProgram* started = m_programs.back().get();
    return started->start() ? started : nullptr;
}

std::optional<bool> TestRunningCopy::isAbove(const QString& upper, const QString& lower)
{
    const std::optional<QStringList> order = m_x.stackingOrder();
    if (!order || !order->contains(upper) || !order->contains(lower))
        return std::nullopt;
    return order->indexOf(upper) > order->indexOf(lower);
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
    PrivateRuntimeDir runtime;
    QVERIFY(runtime.isValid());
    const QString program = QStringLiteral(KESTRUNE_BINARY);

    if (afterAKilledCopy) {
        StartedProgram* killed = start(program, runtime.path());
        QVERIFY(killed);
        QVERIFY2(!m_x.waitForWindow(MainWindowName, WindowTimeoutMs, &killed->process()).isEmpty(),
                 qPrintable(m_x.lastError()));
        killed->process().kill();
        QVERIFY(killed->waitForExit(WindowTimeoutMs));
        QVERIFY2(m_x.waitForNoWindow(MainWindowName, WindowTimeoutMs), qPrintable(m_x.lastError()));
        const QStringList leftBehind =
            QDir(runtime.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY2(leftBehind.contains(QStringLiteral("Kestrune.socket")),
                 qPrintable(QStringLiteral("no socket file left behind, only: %1")
                                .arg(leftBehind.join(QLatin1Char(' ')))));
    }

    StartedProgram* running = start(program, runtime.path());
    QVERIFY(running);
    const QString window = m_x.waitForWindow(MainWindowName, WindowTimeoutMs, &running->process());
    QVERIFY2(!window.isEmpty(), qPrintable(m_x.lastError()));

    // Another program's window over it, larger all round.
    const std::optional<QRect> place = m_x.geometry(window);
    QVERIFY2(place, qPrintable(m_x.lastError()));
    const QRect over = place->adjusted(-60, -60, 60, 60);
    StartedProgram* cover = start(QStringLiteral("xmessage"), runtime.path(),
                                  {QStringLiteral("-title"), CoverName, QStringLiteral("-geometry"),
                                   QStringLiteral("%1x%2+%3+%4")
                                       .arg(over.width())
                                       .arg(over.height())
                                       .arg(over.x())
                                       .arg(over.y()),
                                   QStringLiteral("over the window")});
    QVERIFY2(cover, "xmessage could not be started");
    const QString coverWindow = m_x.waitForWindow(QLatin1Char('^') + CoverName + QLatin1Char('$'),
                                                  WindowTimeoutMs, &cover->process());
    QVERIFY2(!coverWindow.isEmpty(), qPrintable(m_x.lastError()));
    QVERIFY2(QTest::qWaitFor([&] { return isAbove(coverWindow, window) == true; }, WindowTimeoutMs),
             qPrintable(QStringLiteral("the cover is not over the window: %1")
                            .arg(m_x.stackingOrder()
                                     .value_or(QStringList{m_x.lastError()})
                                     .join(QLatin1Char(' ')))));

    if (minimised) {
        const ToolRun minimise =
            m_x.run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
        QVERIFY2(minimise.ok(), qPrintable(minimise.describe()));
        QVERIFY2(m_x.waitForNoWindow(MainWindowName, WindowTimeoutMs), qPrintable(m_x.lastError()));
    }

    StartedProgram* later = start(program, runtime.path());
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

    // The running copy's window, and no other, is shown again and over the cover.
    const bool forward = QTest::qWaitFor(
        [&] {
            const std::optional<QStringList> shown = m_x.visibleWindows(MainWindowName);
            return shown == QStringList{window} && isAbove(window, coverWindow) == true;
        },
        ForwardTimeoutMs);
    QVERIFY2(forward, qPrintable(QStringLiteral("the window did not come forward; shown: %1, "
                                                "stacking from the bottom: %2 (cover %3)")
                                     .arg(m_x.visibleWindows(MainWindowName)
                                              .value_or(QStringList{m_x.lastError()})
                                              .join(QLatin1Char(' ')),
                                          m_x.stackingOrder()
                                              .value_or(QStringList{m_x.lastError()})
                                              .join(QLatin1Char(' ')),
                                          coverWindow)));
    QCOMPARE(running->process().state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestRunningCopy)
#include "tst_runningcopy.moc"
