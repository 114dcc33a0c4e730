#include "ProgramWindows.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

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
// end it: the key tool, with the password on its command line, must never outlive it.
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
    qint64 m_childPid = 0;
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
    if (m_childPid > 0 && !isGone(m_childPid))
        ::kill(pid_t(m_childPid), SIGKILL);
    m_childPid = 0;
}

void TestProgramEnd::keyToolEndsWithTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("signal");
    // Asked to end: closes in order, with a normal exit.
    QTest::newRow("SIGTERM") << "signal" << int(SIGTERM);
    QTest::newRow("SIGINT") << "signal" << int(SIGINT);
    QTest::newRow("SIGHUP") << "signal" << int(SIGHUP);
    // No chance to do anything: the system must take the key tool along.
    QTest::newRow("SIGKILL") << "signal" << int(SIGKILL);
    QTest::newRow("window destroyed from outside") << "windowclose" << 0;
    QTest::newRow("X server gone") << "x server" << 0;
}

void TestProgramEnd::keyToolEndsWithTheProgram()
{
    QFETCH(QString, how);
    QFETCH(int, signal);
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
    QVERIFY2(m_x.click(window, GenerateButton), qPrintable(m_x.lastError()));

    // The key tool runs as the program's child, its arguments, the password among them, in an
    // argument file that no other process can read.
    qint64 childPid = 0;
    QByteArray childCommandLine;
    const bool started = QTest::qWaitFor(
        [&] {
            for (const ProcessEntry& entry : allProcesses()) {
                if (entry.parent == programPid && entry.commandLine.contains("@/dev/fd/")) {
                    childPid = entry.pid;
                    childCommandLine = entry.commandLine;
                }
            }
            m_childPid = childPid;
            return childPid != 0;
        },
        ChildTimeoutMs);
    QVERIFY2(started, "the key tool did not start");
    QVERIFY(!childCommandLine.contains(password));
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
    QVERIFY2(QTest::qWaitFor([&] { return isGone(childPid); }, EndTimeoutMs),
             "the key tool outlived the program");
    for (const ProcessEntry& entry : allProcesses()) {
        QVERIFY2(entry.state == 'Z' || !entry.commandLine.contains(password),
                 qPrintable(QStringLiteral("process %1 shows the password").arg(entry.pid)));
    }
}

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "tst_programend.moc"
