#include "CapturedRun.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

Q_DECLARE_METATYPE(RunOutcome)

namespace {

// The chunks of one run of the native child and when each arrived.
struct Capture
{
    QStringList chunks;
    QList<qint64> arrivals;
    RunOutcome outcome = RunOutcome::Finished;
    QString errors;
    bool ended = false;
};

#ifdef Q_OS_WIN
bool runsUnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}
#endif

Capture runChild(const QStringList& arguments,
                 const QString& program = QStringLiteral(CAPTURE_CHILD))
{
    Capture capture;
    QElapsedTimer clock;
    clock.start();
    CapturedRun run;
    QObject::connect(&run, &CapturedRun::ended, [&](RunOutcome outcome) {
        capture.outcome = outcome;
        capture.errors = run.errorOutput();
        capture.ended = true;
    });
    run.RunCaptured(KeyToolCommand{program, arguments}, [&](const QString& chunk) {
        capture.chunks.append(chunk);
        capture.arrivals.append(clock.elapsed());
    });
    if (!QTest::qWaitFor([&] { return capture.ended; }, 20000))
        qWarning("run did not end");
    return capture;
}

} // namespace

class TestCapturedRun : public QObject
{
    Q_OBJECT

private slots:
    void silentChildGivesNoChunk();
    void floodArrivesWholeAndInOrder();
    void piecesArriveWhileTheChildRuns();
    void outputRightBeforeExitIsNotLost();
    void zeroBytesDoNotCutTheText();
    void standardErrorIsKeptApart();
    void missingProgramIsProcessFailed();
    void unexecutableProgramIsProcessFailed();
    void exhaustedDescriptorsArePipeFailed();
    void destroyingARunStopsTheChild();
};

void TestCapturedRun::silentChildGivesNoChunk()
{
    const Capture capture = runChild({"silent"});
    QVERIFY(capture.ended);
    QCOMPARE(capture.outcome, RunOutcome::Finished);
    QCOMPARE(capture.chunks, QStringList());
}

void TestCapturedRun::floodArrivesWholeAndInOrder()
{
    const int bytes = 3 * 1024 * 1024 + 17;
    const Capture capture = runChild({"flood", QString::number(bytes)});
    QCOMPARE(capture.outcome, RunOutcome::Finished);
#ifdef Q_OS_WIN
    // Windows holds the writer back once the pipe's buffer is full; Wine's pipes take a
    // write of any size at once, so the child's single write arrives as one piece there.
    if (runsUnderWine())
        QEXPECT_FAIL("", "Wine's pipes take a write of any size at once", Continue);
#endif
    QVERIFY2(capture.chunks.size() > 1, "a flood comes in several pieces");
    const QString text = capture.chunks.join(QString());
    QCOMPARE(text.size(), bytes);
    // Line k is 99 letters, letter j being 'a' + (k + j) % 26.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < lines.size(); k += 997) {
        const QString& line = lines.at(k);
        for (qsizetype j = 0; j < line.size(); ++j)
            QCOMPARE(line.at(j), QLatin1Char(char('a' + (k + j) % 26)));
    }
}

void TestCapturedRun::piecesArriveWhileTheChildRuns()
{
    const Capture capture = runChild({"pieces"});
    QCOMPARE(capture.chunks.join(QString()), QStringLiteral("privateKey:ABCDEF\npublicKey:XYZ\n"));
    // The child pauses 200 ms between pieces: the first piece must be handed on before the
    // second is written, not all at the end.
    QVERIFY(capture.chunks.size() >= 3);
    QCOMPARE(capture.chunks.first(), QStringLiteral("privateKey:ABC"));
    QVERIFY2(capture.arrivals.last() - capture.arrivals.first() >= 300,
             qPrintable(QString::number(capture.arrivals.last() - capture.arrivals.first())));
}

void TestCapturedRun::outputRightBeforeExitIsNotLost()
{
    for (int i = 0; i < 5; ++i) {
        const Capture capture = runChild({"tail"});
        QCOMPARE(capture.chunks.join(QString()), QStringLiteral("line1\npassword:LAST\n"));
    }
}

void TestCapturedRun::zeroBytesDoNotCutTheText()
{
    const Capture capture = runChild({"zeros"});
    QCOMPARE(capture.chunks.join(QString()), QString(QLatin1StringView("abc\0def\n\0xyz\n", 13)));
}

void TestCapturedRun::standardErrorIsKeptApart()
{
    const Capture capture = runChild({"stderr"});
    QCOMPARE(capture.outcome, RunOutcome::Finished);
    QCOMPARE(capture.chunks, QStringList());
    QCOMPARE(capture.errors, QStringLiteral("privateKey:ERR\nan error line\n"));
}

void TestCapturedRun::missingProgramIsProcessFailed()
{
    const Capture notFound = runChild({}, QString());
    QVERIFY(notFound.ended);
    QCOMPARE(notFound.outcome, RunOutcome::ProcessFailed);

    const Capture gone = runChild({}, QStringLiteral("/nonexistent/folder/java"));
    QVERIFY(gone.ended);
    QCOMPARE(gone.outcome, RunOutcome::ProcessFailed);
    QCOMPARE(gone.chunks, QStringList());
}

void TestCapturedRun::unexecutableProgramIsProcessFailed()
{
    // This test's own source is a file that exists but cannot be run.
    const Capture capture = runChild({}, QStringLiteral(__FILE__));
    QVERIFY(capture.ended);
    QCOMPARE(capture.outcome, RunOutcome::ProcessFailed);
}

void TestCapturedRun::exhaustedDescriptorsArePipeFailed()
{
#ifdef Q_OS_UNIX
    // Use up every free file descriptor, so the pipes to the child cannot be made.
    QList<int> taken;
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            QCOMPARE(errno, EMFILE);
            break;
        }
        taken.append(fd);
        if (taken.size() > 1'000'000)
            break;
    }
    Capture capture;
    {
        CapturedRun run;
        QObject::connect(&run, &CapturedRun::ended, [&](RunOutcome outcome) {
            capture.outcome = outcome;
            capture.ended = true;
        });
        run.RunCaptured(KeyToolCommand{QStringLiteral(CAPTURE_CHILD), {"silent"}},
                        [&](const QString& chunk) { capture.chunks.append(chunk); });
        // Free the descriptors only once the start has been tried.
        (void)QTest::qWaitFor([&] { return capture.ended; }, 200);
        for (int fd : taken)
            ::close(fd);
        QTRY_VERIFY_WITH_TIMEOUT(capture.ended, 10000);
    }
    QCOMPARE(capture.outcome, RunOutcome::PipeFailed);
#else
    QSKIP("descriptor exhaustion is provoked on Unix only");
#endif
}

void TestCapturedRun::destroyingARunStopsTheChild()
{
    qint64 pid = 0;
    {
        CapturedRun run;
        QStringList chunks;
        run.RunCaptured(KeyToolCommand{QStringLiteral(CAPTURE_CHILD), {"forever"}},
                        [&](const QString& chunk) { chunks.append(chunk); });
        QTRY_COMPARE(chunks.join(QString()), QStringLiteral("started\n"));
        pid = run.findChild<QProcess*>() ? run.findChild<QProcess*>()->processId() : 0;
        QVERIFY(run.isRunning());
    }
    QVERIFY(pid > 0);
#ifdef Q_OS_UNIX
    // The child is gone and reaped: no such process remains.
    QCOMPARE(::kill(pid_t(pid), 0), -1);
    QCOMPARE(errno, ESRCH);
#elif defined(Q_OS_WIN)
    // The child is gone, or at least ended.
    HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    const bool ended = child == nullptr || WaitForSingleObject(child, 0) == WAIT_OBJECT_0;
    if (child != nullptr)
        CloseHandle(child);
    QVERIFY(ended);
#endif
}

QTEST_GUILESS_MAIN(TestCapturedRun)
#include "tst_capturedrun.moc"
