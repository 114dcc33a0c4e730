#include "ProgramWindows.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

constexpr int WindowTimeoutMs = 30000;
// A JVM start is well under a second here; a loaded CI machine may need far longer.
constexpr int ChildTimeoutMs = 30000;
constexpr int EndTimeoutMs = 10000;

// Linux's process table, read as ps reads it.
struct ProcessEntry
{
    qint64 pid = 0;
    qint64 parent = 0;
    char state = '?';
    QByteArray commandLine; // arguments joined by NULs
};

std::optional<ProcessEntry> processEntry(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) state parent ...": the name may hold blanks and parentheses.
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (close < 0 || fields.size() < 2)
        return std::nullopt;
    ProcessEntry entry;
    entry.pid = pid;
    entry.state = fields.at(0).isEmpty() ? '?' : fields.at(0).at(0);
    entry.parent = fields.at(1).toLongLong();
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (commandLine.open(QIODevice::ReadOnly))
        entry.commandLine = commandLine.readAll();
    return entry;
}

QList<ProcessEntry> allProcesses()
{
    QList<ProcessEntry> entries;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& name : names) {
        bool isNumber = false;
        const qint64 pid = name.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        if (const std::optional<ProcessEntry> entry = processEntry(pid))
            entries.append(*entry);
    }
    return entries;
}

// A process that has ended but not yet been reaped by whoever inherited it is gone too.
bool isGone(qint64 pid)
{
    const std::optional<ProcessEntry> entry = processEntry(pid);
    return !entry || entry->state == 'Z' || entry->state == 'X';
}

} // namespace

// The program with a key tool run in progress, ended from outside in each way a session can
// end it: the key tool, which holds the password it read from its standard input, must never
// outlive it. Its command line, which other users can read, must not hold the password.
class TestProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keyToolEndsWithTheProgram_data();
    void keyToolEndsWithTheProgram();

private:
    XSession m_x;
    std::unique_ptr<PrivateRuntimeDir> m_runtime;
    std::unique_ptr<StartedProgram> m_program;
    QList<qint64> m_childPids;
};

void TestProgramEnd::initTestCase()
{
#ifndef Q_OS_LINUX
    QSKIP("the processes are read from Linux's /proc");
#endif
}

void TestProgramEnd::init()
{
    // A row may take the X server away; every row gets one.
    if (m_x.display().isEmpty())
        QVERIFY2(m_x.start(), qPrintable(m_x.lastError()));
    m_runtime = std::make_unique<PrivateRuntimeDir>();
    QVERIFY(m_runtime->isValid());
}

void TestProgramEnd::cleanup()
{
    if (QTest::currentTestFailed() && m_program)
        qInfo("program printed: %s", qPrintable(m_program->output()));
    m_program.reset();
    m_runtime.reset();
    // A key tool left behind by a failure goes with the test.
    for (const qint64 pid : std::as_const(m_childPids)) {
        if (!isGone(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
    m_childPids.clear();
}

void TestProgramEnd::keyToolEndsWithTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("press");
    // Asked to end: closes in order, with a normal exit.
    QTest::newRow("SIGTERM") << "signal" << int(SIGTERM) << true;
    QTest::newRow("SIGINT") << "signal" << int(SIGINT) << true;
    QTest::newRow("SIGHUP") << "signal" << int(SIGHUP) << true;
    // No chance to do anything: the system must take the key tool along.
    QTest::newRow("SIGKILL") << "signal" << int(SIGKILL) << true;
    QTest::newRow("SIGKILL, a JVM waiting in reserve") << "signal" << int(SIGKILL) << false;
    QTest::newRow("window destroyed from outside") << "windowclose" << 0 << true;
    QTest::newRow("X server gone") << "x server" << 0 << true;
}

void TestProgramEnd::keyToolEndsWithTheProgram()
{
    QFETCH(QString, how);
    QFETCH(int, signal);
    QFETCH(bool, press);
    const QByteArray password =
        "end-marker-" + QByteArray::number(QDateTime::currentMSecsSinceEpoch());

    m_program =
        std::make_unique<StartedProgram>(m_x, QStringLiteral(KESTRUNE_BINARY), m_runtime->path());
    QProcessEnvironment runForever;
    runForever.insert(QStringLiteral("KESTRUNE_DOUBLE_MODE"), QStringLiteral("forever"));
    QVERIFY2(m_program->start(runForever), KESTRUNE_BINARY " could not be started");
    const qint64 programPid = m_program->process().processId();
    const QString window =
        m_x.waitForWindow(MainWindowName, WindowTimeoutMs, &m_program->process());
    QVERIFY2(!window.isEmpty(), qPrintable(m_x.lastError()));

    // The program keeps core dumps off, for itself and the key tool.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(programPid));
    QVERIFY(limits.open(QIODevice::ReadOnly));
    QVERIFY2(limits.readAll().simplified().contains("Max core file size 0 0 bytes"),
             "core dumps are on");

    for (const auto& [field, text] : {std::pair{PathEdit, QStringLiteral(KEYTOOL_DOUBLE_JAR)},
                                      std::pair{PasswordEdit, QString::fromLatin1(password)}}) {
        QVERIFY2(m_x.click(window, field) && m_x.key({QStringLiteral("ctrl+a")}) && m_x.type(text),
                 qPrintable(m_x.lastError()));
    }
    // Our JVMs: the one waiting in reserve once the jar is named, the one running the press.
    bool passwordShown = false;
    const auto keyToolJvms = [&] {
        QList<qint64> found;
        for (const ProcessEntry& entry : allProcesses()) {
            if (entry.parent == programPid && entry.state != 'Z' &&
                entry.commandLine.contains("KestruneLauncher")) {
                found.append(entry.pid);
                passwordShown = passwordShown || entry.commandLine.contains(password);
            }
        }
        m_childPids = found;
        return found;
    };
    if (press) {
        QVERIFY2(m_x.click(window, GenerateButton), qPrintable(m_x.lastError()));
        // And has settled: a JVM stopped while still starting could end by itself, when it
        // finds its output gone.
        const bool settled = QTest::qWaitFor(
            [&] {
                if (!m_x.click(window, Pane) ||
                    !m_x.key({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}))
                    return false;
                const std::optional<QByteArray> pane = m_x.clipboard();
                return pane && pane->contains("started");
            },
            ChildTimeoutMs);
        QVERIFY2(settled, "the key tool wrote nothing");
    }
    const bool started = QTest::qWaitFor([&] { return !keyToolJvms().isEmpty(); }, ChildTimeoutMs);
    QVERIFY2(started, "the key tool did not start");
    const QList<qint64> childPids = m_childPids;
    QVERIFY(childPids.size() <= 2);
    QVERIFY2(!passwordShown, "the password is on a command line");

    if (how == QLatin1String("signal")) {
        QCOMPARE(::kill(pid_t(programPid), signal), 0);
    } else if (how == QLatin1String("windowclose")) {
        const ToolRun close =
            m_x.run(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), window});
        QVERIFY2(close.ok(), qPrintable(close.describe()));
    } else {
        m_x.stop();
    }

    QVERIFY2(m_program->waitForExit(EndTimeoutMs), "the program runs on");
    QProcess& process = m_program->process();
    if (signal == SIGKILL) {
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    } else if (how != QLatin1String("x server")) {
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return std::all_of(childPids.cbegin(), childPids.cend(),
                                        [](qint64 pid) { return isGone(pid); });
                 },
                 EndTimeoutMs),
             "the key tool outlived the program");
    for (const ProcessEntry& entry : allProcesses()) {
        QVERIFY2(entry.state == 'Z' || !entry.commandLine.contains(password),
                 qPrintable(QStringLiteral("process %1 shows the password").arg(entry.pid)));
    }
}

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "tst_programend.moc"
