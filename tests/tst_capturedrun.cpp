#include "CapturedRun.h"
#include "KeyToolCommand.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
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
    qint64 pid = 0;
};

Capture runChild(const QStringList& arguments,
                 const QString& program = QStringLiteral(CAPTURE_CHILD),
                 qint64 outputLimit = CapturedRun::DefaultOutputLimit)
{
    Capture capture;
    QElapsedTimer clock;
    clock.start();
    CapturedRun run;
    run.setOutputLimit(outputLimit);
    QObject::connect(&run, &CapturedRun::ended, [&](RunOutcome outcome) {
        capture.outcome = outcome;
        capture.errors = run.errorOutput();
        capture.ended = true;
        if (const QProcess* child = run.findChild<QProcess*>())
            capture.pid = child->processId();
    });
    run.start(KeyToolCommand{program, arguments}, [&](const QString& chunk) {
        capture.chunks.append(chunk);
        capture.arrivals.append(clock.elapsed());
    });
    if (!QTest::qWaitFor([&] { return capture.ended; }, 20000))
        qWarning("run did not end");
    return capture;
}

// The native child's flood: line k is 99 letters, letter j being 'a' + (k + j) % 26.
QString floodText(qsizetype size)
{
    QString text;
    text.reserve(size);
    for (qsizetype k = 0; text.size() < size; ++k) {
        for (qsizetype j = 0; j < 99 && text.size() < size; ++j)
            text += QLatin1Char(char('a' + (k + j) % 26));
        if (text.size() < size)
            text += QLatin1Char('\n');
    }
    return text;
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
    void programThatCannotRunIsProcessFailed_data();
    void programThatCannotRunIsProcessFailed();
    void exhaustedDescriptorsArePipeFailed();
    void destroyingARunStopsTheChild();
    void outputPastTheLimitStopsTheChild_data();
    void outputPastTheLimitStopsTheChild();
    void errorOutputKeepsItsBeginningAndEnd();
#ifdef Q_OS_UNIX
    // Qt's pipe writer on Windows copies what it is given into a buffer of its own.
    void launcherInputReachesTheChildWithoutACopy();
#endif
};

void TestCapturedRun::outputPastTheLimitStopsTheChild_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("onStandardOutput");
    QTest::newRow("lines on stdout") << "flood" << true;
    QTest::newRow("one line without a break") << "flood-unbroken" << true;
    QTest::newRow("lines on stderr") << "flood-stderr" << false;
}

void TestCapturedRun::outputPastTheLimitStopsTheChild()
{
    QFETCH(QString, mode);
    QFETCH(bool, onStandardOutput);
    const qint64 limit = 1024 * 1024;
    const Capture capture =
        runChild({mode, QString::number(64 * limit)}, QStringLiteral(CAPTURE_CHILD), limit);
    QVERIFY(capture.ended);
    QCOMPARE(capture.outcome, RunOutcome::OutputLimitReached);
    // Everything up to the limit, nothing past it.
    const qsizetype delivered = capture.chunks.join(QString()).size();
    QCOMPARE(delivered, onStandardOutput ? limit : 0);
    QVERIFY(capture.errors.size() <= 2 * CapturedRun::ErrorKeptAtEachEnd + 100);
#ifdef Q_OS_UNIX
    QVERIFY(capture.pid > 0);
    QCOMPARE(::kill(pid_t(capture.pid), 0), -1);
#endif
}

void TestCapturedRun::errorOutputKeepsItsBeginningAndEnd()
{
    const qsizetype kept = CapturedRun::ErrorKeptAtEachEnd;
    const qsizetype total = 5 * kept + 123;
    const Capture capture = runChild({"flood-stderr", QString::number(total)});
    QCOMPARE(capture.outcome, RunOutcome::Finished);
    const QString flood = floodText(total);
    QVERIFY(capture.errors.startsWith(flood.first(kept)));
    QVERIFY(capture.errors.endsWith(flood.last(kept)));
    QVERIFY2(capture.errors.contains(QString::number(total - 2 * kept)),
             "says how much was left out");
    QVERIFY(capture.errors.size() < 2 * kept + 100);

#ifndef Q_OS_WIN // the child's bytes are UTF-8 text only where the system encoding is UTF-8
    // Kept ends cut from a stream of three-byte characters: the tail starts inside one
    // (3 * count - kept is not a multiple of three), and must start at the next whole one.
    static_assert(CapturedRun::ErrorKeptAtEachEnd % 3 != 0);
    const qsizetype count = 3 * kept;
    const Capture wide = runChild({"wide-stderr", QString::number(count)});
    const qsizetype shown = wide.errors.count(QChar(0x5bc6));
    QVERIFY2(!wide.errors.contains(QChar::ReplacementCharacter),
             qPrintable(wide.errors.first(40) + QStringLiteral(" … ") + wide.errors.last(40)));
    QVERIFY(wide.errors.endsWith(QString(kept / 3, QChar(0x5bc6))));
    QVERIFY2(shown >= 2 * (kept / 3) && shown < count, qPrintable(QString::number(shown)));
#endif

    // Below the kept length nothing is left out.
    const Capture small = runChild({"flood-stderr", QString::number(kept + 10)});
    QCOMPARE(small.errors, floodText(kept + 10));
}

// The password goes to the child from the buffer launcherInput() made: QProcess holds that
// buffer rather than a copy of it until the child has it, and CapturedRun then overwrites it, so
// no copy of the bytes is left in memory that nobody overwrites.
#ifdef Q_OS_UNIX
void TestCapturedRun::launcherInputReachesTheChildWithoutACopy()
{
    QProcess child;
    child.start(QStringLiteral(CAPTURE_CHILD), {QStringLiteral("forever")});
    QVERIFY(child.waitForStarted(30000));
    QByteArray input = launcherInput(QStringLiteral("s3cret!"));
    child.write(input);
    QVERIFY2(!input.isDetached(), "QProcess copied the input");
    child.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(child.bytesToWrite() == 0, 30000);
    QVERIFY2(input.isDetached(), "QProcess still holds the input");
    child.kill();
    child.waitForFinished(30000);
}
#endif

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
    // Also under Wine, whose pipes take the child's single write at once: a large read is
    // handed on in pieces of its own.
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

void TestCapturedRun::programThatCannotRunIsProcessFailed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text, not a program") << QByteArray("hello\n");
    QTest::newRow("#! naming no interpreter") << QByteArray("#!/nonexistent/interpreter\n");
    QTest::newRow("empty #! line") << QByteArray("#!\n");
}

void TestCapturedRun::programThatCannotRunIsProcessFailed()
{
    // Executable by its mode bits, yet the system cannot run it: that is no pipe failure.
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile program(folder.filePath(QStringLiteral("java")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write(content);
    program.close();
    QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const Capture capture = runChild({}, program.fileName());
    QVERIFY(capture.ended);
    QCOMPARE(capture.outcome, RunOutcome::ProcessFailed);
    QCOMPARE(capture.chunks, QStringList());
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
        run.start(KeyToolCommand{QStringLiteral(CAPTURE_CHILD), {"silent"}},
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
        run.start(KeyToolCommand{QStringLiteral(CAPTURE_CHILD), {"forever"}},
                  [&](const QString& chunk) { chunks.append(chunk); });
        QTRY_COMPARE(chunks.join(QString()), QStringLiteral("started\n"));
        const QProcess* child = run.findChild<QProcess*>();
        QVERIFY(child);
        pid = child->processId();
        QCOMPARE(child->state(), QProcess::Running);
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
