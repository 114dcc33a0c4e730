#include "KeyToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

// A press's run of the key tool, without the window, against the key tool double in a real
// JVM: what reaches the tool, what comes back, and what the run leaves for the next press.
class TestKeyToolRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pressRunsInTheJvmWaitingInReserve();
    void staleReserveIsNeverUsed_data();
    void staleReserveIsNeverUsed();
    void changedJarGetsAFreshReserveBeforeThePress_data();
    void changedJarGetsAFreshReserveBeforeThePress();
    void killedReserveIsReplacedUnseen_data();
    void killedReserveIsReplacedUnseen();
    void idleReserveEnds();
    void endingChildrenLeavesNoJvm();
    void passwordIsOverwrittenOnceTheRunIsJudged_data();
    void passwordIsOverwrittenOnceTheRunIsJudged();
    void refusedPathNeverReachesAJvm_data();
    void refusedPathNeverReachesAJvm();
#ifdef Q_OS_LINUX
    void neverMoreThanTwoJvms();
    void passwordStaysOffTheCommandLine_data();
    void passwordStaysOffTheCommandLine();
#endif
    void argumentsReachTheToolExactly_data();
    void argumentsReachTheToolExactly();
    void emptyPasswordMakesAVerifiedSet_data();
    void emptyPasswordMakesAVerifiedSet();
    void jarInNonAsciiFolderIsFound();
    void jarFolderReachesJavaExactly_data();
    void jarFolderReachesJavaExactly();
    void outputEdgeCasesKeepValuesWhole_data();
    void outputEdgeCasesKeepValuesWhole();
    void characterSplitBetweenReadsStaysWhole();

private:
    // Runs the tool on m_jar and m_password with the given mode of the double and waits until
    // the run is judged. m_output then holds its standard output, m_errorOutput its errors.
    RunVerdict generate(const QByteArray& mode);

    QTemporaryDir m_scratch;
    KeyToolRun m_run;
    QString m_jar;
    QString m_password;
    QString m_output;
    QString m_errorOutput;
};

void TestKeyToolRun::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    qputenv("KESTRUNE_DOUBLE_LOADED",
            QFile::encodeName(m_scratch.filePath(QStringLiteral("loaded"))));
}

void TestKeyToolRun::init()
{
    m_jar = QStringLiteral(KEYTOOL_DOUBLE_JAR);
    m_password.clear();
}

void TestKeyToolRun::cleanup()
{
    m_run.stop();
    m_run.reserve().clear();
    qunsetenv("KESTRUNE_DOUBLE_MODE");
    qunsetenv("KESTRUNE_DOUBLE_KEYSET");
    qunsetenv("KESTRUNE_DOUBLE_CMDLINE");
}

RunVerdict TestKeyToolRun::generate(const QByteArray& mode)
{
    qputenv("KESTRUNE_DOUBLE_MODE", mode);
    m_output.clear();
    m_errorOutput.clear();
    const QMetaObject::Connection output = connect(
        &m_run, &KeyToolRun::output, this, [this](const QString& piece) { m_output += piece; });
    const auto disconnectOutput = qScopeGuard([&] { disconnect(output); });
    std::optional<RunVerdict> verdict;
    const QMetaObject::Connection ended =
        connect(&m_run, &KeyToolRun::ended, this,
                [&](const RunVerdict& judged, const QString& errorOutput) {
                    verdict = judged;
                    m_errorOutput = errorOutput;
                });
    const auto disconnectEnded = qScopeGuard([&] { disconnect(ended); });
    QSignalSpy notStarted(&m_run, &KeyToolRun::notStarted);

    if (const std::optional<GenerateReport> refusal = m_run.start(m_jar, m_password))
        qFatal("the run was refused: %s", qPrintable(statusText(*refusal)));
    if (!QTest::qWaitFor([&] { return verdict || !notStarted.isEmpty(); }, 30000))
        qFatal("the run did not end");
    if (!verdict)
        qFatal("the tool was not started");
    return *verdict;
}

namespace {

// Waits until the reserve has a JVM waiting with the key tool's class loaded and initialised,
// as the double tells in the file KESTRUNE_DOUBLE_LOADED names, and gives its process id.
qint64 waitingJvm(KeyToolRun& run)
{
    const QString loaded = qEnvironmentVariable("KESTRUNE_DOUBLE_LOADED");
    const auto ready = [&] {
        if (!run.reserve().isWaiting())
            return false;
        QFile file(loaded);
        return file.open(QIODevice::ReadOnly) &&
               file.readAll().toLongLong() == run.reserve().processId();
    };
    if (!QTest::qWaitFor(ready, 30000))
        return 0;
    return run.reserve().processId();
}

bool processIsGone(qint64 pid)
{
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

#ifdef Q_OS_LINUX
// The JVMs this test has started and not yet reaped.
int childJvms()
{
    int count = 0;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype nameEnd = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1() && line.contains("(java)"))
            ++count;
    }
    return count;
}
#endif

} // namespace

// Once a jar is named, a JVM waits for the press, and the press's password reaches the tool
// through it; after the run the next one waits.
void TestKeyToolRun::pressRunsInTheJvmWaitingInReserve()
{
    qputenv("KESTRUNE_DOUBLE_MODE", "pid");
    m_run.prepare(m_jar);
    const qint64 reserved = waitingJvm(m_run);
    QVERIFY(reserved > 0);
    // Naming the same jar again keeps it.
    m_run.prepare(m_jar);
    QCOMPARE(m_run.reserve().processId(), reserved);

    m_password = QStringLiteral("s3cret!");
    QCOMPARE(generate("pid").report.status, GenerateStatus::Verified);
    QVERIFY2(m_output.startsWith(QStringLiteral("pid:%1\n").arg(reserved)), qPrintable(m_output));
    const qint64 next = waitingJvm(m_run);
    QVERIFY(next > 0 && next != reserved);
    QTRY_VERIFY(processIsGone(reserved));

    // The next press uses the next one.
    QCOMPARE(generate("pid").report.status, GenerateStatus::Verified);
    QVERIFY2(m_output.startsWith(QStringLiteral("pid:%1\n").arg(next)), qPrintable(m_output));
}

// A reserve started for another jar, another Java or another environment is not used: the
// press starts a JVM of its own, and the stale one ends.
void TestKeyToolRun::staleReserveIsNeverUsed_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another jar") << "path";
    QTest::newRow("jar replaced by another file") << "replaced";
    QTest::newRow("jar rewritten, same size and modification time") << "rewritten";
    QTest::newRow("environment changed") << "environment";
}

void TestKeyToolRun::staleReserveIsNeverUsed()
{
    QFETCH(QString, change);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString jar = folder.filePath(QStringLiteral("druid.jar"));
    QVERIFY(QFile::copy(QStringLiteral(KEYTOOL_DOUBLE_JAR), jar));
    qputenv("KESTRUNE_DOUBLE_MODE", "pid");
    m_run.prepare(jar);
    const qint64 reserved = waitingJvm(m_run);
    QVERIFY(reserved > 0);

    m_jar = jar;
    m_password = QStringLiteral("s3cret!");
    if (change == QLatin1String("path")) {
        m_jar = folder.filePath(QStringLiteral("other.jar"));
        QVERIFY(QFile::copy(jar, m_jar));
    } else if (change == QLatin1String("replaced")) {
        // A jar without the key tool now: only a JVM started after the change says so.
        QVERIFY(QFile::remove(jar));
        QVERIFY(QFile::copy(QStringLiteral(KEYTOOL_CHECK_JAR), jar));
    } else if (change == QLatin1String("rewritten")) {
        // Written again in place, size and modification time kept, as a copy that keeps times
        // would leave it: only the change time tells.
        const QDateTime modified = QFileInfo(jar).lastModified();
        QTest::qWait(20);
        QFile file(jar);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        QVERIFY(file.seek(0));
        file.write(bytes);
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(QFileInfo(jar).lastModified(), modified);
    } else {
        qputenv("KESTRUNE_DOUBLE_OTHER", "1");
    }
    // Still waiting, for all it knows.
    QCOMPARE(m_run.reserve().processId(), reserved);
    const RunVerdict verdict = generate("pid");
    qunsetenv("KESTRUNE_DOUBLE_OTHER");
    if (change == QLatin1String("replaced")) {
        QCOMPARE(verdict.report.status, GenerateStatus::ToolFailed);
        QVERIFY2(m_errorOutput.contains(QLatin1String("Could not find or load main class")),
                 qPrintable(m_errorOutput));
    } else {
        QCOMPARE(verdict.report.status, GenerateStatus::Verified);
        QVERIFY2(m_output.startsWith(QLatin1String("pid:")), qPrintable(m_output));
        QVERIFY2(!m_output.startsWith(QStringLiteral("pid:%1\n").arg(reserved)),
                 qPrintable(m_output));
    }
    QTRY_VERIFY(processIsGone(reserved));
}

// A jar replaced on disk under a waiting JVM: a JVM for the new jar takes its place at once,
// without a press, and the next press runs in it.
void TestKeyToolRun::changedJarGetsAFreshReserveBeforeThePress_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("withTool");
    QTest::newRow("replaced by a rename") << "rename" << true;
    QTest::newRow("rewritten in place") << "rewrite" << true;
    QTest::newRow("replaced by a jar without the key tool") << "rename" << false;
}

void TestKeyToolRun::changedJarGetsAFreshReserveBeforeThePress()
{
    QFETCH(QString, change);
    QFETCH(bool, withTool);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString jar = folder.filePath(QStringLiteral("druid.jar"));
    QVERIFY(QFile::copy(QStringLiteral(KEYTOOL_DOUBLE_JAR), jar));
    qputenv("KESTRUNE_DOUBLE_MODE", "pid");
    m_run.prepare(jar);
    const qint64 reserved = waitingJvm(m_run);
    QVERIFY(reserved > 0);

    QTest::qWait(20); // so that the change time moves on
    if (change == QLatin1String("rename")) {
        // As a download or a build puts a jar in place: written beside it, then renamed over it.
        const QString next = folder.filePath(QStringLiteral("druid.jar.new"));
        QVERIFY(QFile::copy(withTool ? QStringLiteral(KEYTOOL_DOUBLE_JAR)
                                     : QStringLiteral(KEYTOOL_CHECK_JAR),
                            next));
        std::error_code failure;
        std::filesystem::rename(QFile::encodeName(next).toStdString(),
                                QFile::encodeName(jar).toStdString(), failure);
        QVERIFY2(!failure, failure.message().c_str());
    } else {
        QFile file(jar);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // No press: the stale JVM ends and another waits.
    QTRY_VERIFY_WITH_TIMEOUT(m_run.reserve().isWaiting() && m_run.reserve().processId() != reserved,
                             30000);
    QTRY_VERIFY(processIsGone(reserved));
    m_jar = jar;
    m_password = QStringLiteral("s3cret!");
    if (withTool) {
        const qint64 fresh = waitingJvm(m_run);
        QVERIFY(fresh > 0 && fresh != reserved);
        QCOMPARE(generate("pid").report.status, GenerateStatus::Verified);
        QVERIFY2(m_output.startsWith(QStringLiteral("pid:%1\n").arg(fresh)), qPrintable(m_output));
    } else {
        // Only a JVM started on the new jar lacks the tool.
        QCOMPARE(generate("pid").report.status, GenerateStatus::ToolFailed);
        QVERIFY2(m_errorOutput.contains(QLatin1String("Could not find or load main class")),
                 qPrintable(m_errorOutput));
    }
}

// A reserve killed while it waits costs the press time, never its result.
void TestKeyToolRun::killedReserveIsReplacedUnseen_data()
{
    QTest::addColumn<bool>("noticedBeforeThePress");
    QTest::newRow("killed just before the press") << false;
    QTest::newRow("killed a while before the press") << true;
}

void TestKeyToolRun::killedReserveIsReplacedUnseen()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, noticedBeforeThePress);
    qputenv("KESTRUNE_DOUBLE_MODE", "normal");
    m_run.prepare(m_jar);
    const qint64 reserved = waitingJvm(m_run);
    QVERIFY(reserved > 0);
    QCOMPARE(::kill(pid_t(reserved), SIGKILL), 0);
    if (noticedBeforeThePress) {
        // It is started again once.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_run.reserve().isWaiting() && m_run.reserve().processId() != reserved, 30000);
    } else {
        // Dead, but its end not yet seen by the event loop.
        QTRY_VERIFY(::waitid(P_PID, id_t(reserved), nullptr, WEXITED | WNOHANG | WNOWAIT) == 0);
    }
    m_password = QStringLiteral("s3cret!");
    QCOMPARE(generate("normal").report.status, GenerateStatus::Verified);
    QCOMPARE(m_errorOutput, QString());
#else
    QSKIP("the reserve is killed with a POSIX signal");
#endif
}

void TestKeyToolRun::idleReserveEnds()
{
    m_run.prepare(m_jar);
    const qint64 reserved = waitingJvm(m_run);
    QVERIFY(reserved > 0);
    // Shortened once it waits (which restarts the idle time): a JVM slow to start on a busy
    // machine would otherwise be ended before it is seen waiting.
    m_run.reserve().setIdleTime(std::chrono::milliseconds(300));
    const auto restore =
        qScopeGuard([&] { m_run.reserve().setIdleTime(KeyToolReserve::DefaultIdleTime); });
    QTRY_VERIFY(!m_run.reserve().isWaiting());
    QTRY_VERIFY(processIsGone(reserved));
}

// What a closing window asks for: the press's JVM and the one waiting for the next press end,
// and no other is started for the jar.
void TestKeyToolRun::endingChildrenLeavesNoJvm()
{
    qputenv("KESTRUNE_DOUBLE_MODE", "forever");
    QString output;
    const QMetaObject::Connection collect =
        connect(&m_run, &KeyToolRun::output, this, [&](const QString& piece) { output += piece; });
    const auto stopCollecting = qScopeGuard([&] { disconnect(collect); });
    QVERIFY(!m_run.start(m_jar, QStringLiteral("s3cret!")));
    QTRY_COMPARE_WITH_TIMEOUT(output, QStringLiteral("started\n"), 30000);
    m_run.prepare(m_jar);
    const qint64 reserved = waitingJvm(m_run);
    QVERIFY(reserved > 0);
    auto* child = m_run.findChild<QProcess*>();
    QVERIFY(child);
    const qint64 running = child->processId();
    QVERIFY(running > 0 && running != reserved);

    m_run.endChildren();
    QVERIFY(!m_run.isRunning());
    QVERIFY(!m_run.reserve().isWaiting());
    QTRY_VERIFY(processIsGone(reserved));
    QTRY_VERIFY(processIsGone(running));
    QTest::qWait(300);
    QVERIFY(!m_run.reserve().isWaiting());
}

// The password stays in memory only while a run needs it: up to its judgement, which still
// checks the values against it, or until the run is dropped. The caller's own text is left
// as it was.
void TestKeyToolRun::passwordIsOverwrittenOnceTheRunIsJudged_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("judged") << "judged";
    QTest::newRow("no Java to start") << "no java";
    QTest::newRow("stopped while running") << "stopped";
}

void TestKeyToolRun::passwordIsOverwrittenOnceTheRunIsJudged()
{
    QFETCH(QString, end);
    KeyToolRun run;
    if (end == QLatin1String("no java"))
        run.setJavaSearchRoots(JavaSearchRoots{});
    qputenv("KESTRUNE_DOUBLE_MODE", end == QLatin1String("stopped") ? "forever" : "normal");
    std::optional<GenerateStatus> status;
    bool heldWhenTold = true;
    connect(&run, &KeyToolRun::ended, this, [&](const RunVerdict& verdict) {
        status = verdict.report.status;
        heldWhenTold = run.holdsPassword();
    });
    connect(&run, &KeyToolRun::notStarted, this, [&](const GenerateReport& report) {
        status = report.status;
        heldWhenTold = run.holdsPassword();
    });
    QString output;
    connect(&run, &KeyToolRun::output, this, [&](const QString& piece) { output += piece; });

    const QString password = QString::fromLatin1("s3cret!");
    QVERIFY(!run.start(m_jar, password));
    QVERIFY(run.holdsPassword());
    if (end == QLatin1String("stopped")) {
        QTRY_COMPARE_WITH_TIMEOUT(output, QStringLiteral("started\n"), 30000);
        QVERIFY(run.holdsPassword());
        run.stop();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(status.has_value(), 30000);
        QCOMPARE(*status, end == QLatin1String("judged") ? GenerateStatus::Verified
                                                         : GenerateStatus::JavaNotFound);
        QVERIFY(!heldWhenTold);
    }
    QVERIFY(!run.holdsPassword());
    QCOMPARE(password, QStringLiteral("s3cret!"));
}

// Loading a class runs its static code: a path a press would refuse never reaches a JVM.
void TestKeyToolRun::refusedPathNeverReachesAJvm_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("missing") << "missing";
#ifndef Q_OS_WIN
    QTest::newRow("class path separator") << "separator";
#endif
    QTest::newRow("empty") << "empty";
}

void TestKeyToolRun::refusedPathNeverReachesAJvm()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString path;
    if (kind == QLatin1String("folder")) {
        path = folder.path();
    } else if (kind == QLatin1String("missing")) {
        path = folder.filePath(QStringLiteral("druid.jar"));
    } else if (kind == QLatin1String("separator")) {
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("a:b"))));
        path = folder.filePath(QStringLiteral("a:b/druid.jar"));
        QVERIFY(QFile::copy(QStringLiteral(KEYTOOL_DOUBLE_JAR), path));
    }
    // One for a sound jar first: naming a refused path ends it.
    m_run.prepare(m_jar);
    const qint64 reserved = waitingJvm(m_run);
    QVERIFY(reserved > 0);
    m_run.prepare(path);
    QVERIFY(!m_run.reserve().isWaiting());
    QTRY_VERIFY(processIsGone(reserved));
    QTest::qWait(200);
    QVERIFY(!m_run.reserve().isWaiting());
}

#ifdef Q_OS_LINUX
// A reserve and the run of a press, never more: jars named while presses run, presses in quick
// succession, a press while the reserve is still starting.
void TestKeyToolRun::neverMoreThanTwoJvms()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString other = folder.filePath(QStringLiteral("other.jar"));
    QVERIFY(QFile::copy(QStringLiteral(KEYTOOL_DOUBLE_JAR), other));
    std::atomic<bool> sampling = true;
    std::atomic<int> most = 0;
    std::thread sampler([&] {
        while (sampling) {
            most = std::max(most.load(), childJvms());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const auto stopSampling = qScopeGuard([&] {
        sampling = false;
        sampler.join();
    });

    qputenv("KESTRUNE_DOUBLE_MODE", "normal");
    m_password = QStringLiteral("s3cret!");
    for (int round = 0; round < 3; ++round) {
        m_run.prepare(m_jar);
        QVERIFY(!m_run.start(m_jar, m_password)); // takes the reserve, maybe still starting
        m_run.prepare(other);                     // a reserve for another jar meanwhile
        m_run.prepare(m_jar);                     // and back
        QVERIFY(!m_run.start(other, m_password)); // stops the first run
        QTest::qWait(50);
        m_jar.swap(other);
    }
    QCOMPARE(generate("normal").report.status, GenerateStatus::Verified);
    QVERIFY(waitingJvm(m_run) > 0);
    sampling = false;
    QVERIFY2(most <= 2, qPrintable(QString::number(most)));
    QVERIFY(most >= 1);
}
#endif

#ifdef Q_OS_LINUX
// No process's command line ever holds the password: not the JVM's, whatever the Java, nor the
// launcher's.
void TestKeyToolRun::passwordStaysOffTheCommandLine_data()
{
    QTest::addColumn<QByteArray>("release");
    QTest::newRow("Java 17") << QByteArray("JAVA_VERSION=\"17.0.2\"\n");
    QTest::newRow("Java 8") << QByteArray("JAVA_VERSION=\"1.8.0_402\"\n");
    QTest::newRow("unknown release") << QByteArray();
}

void TestKeyToolRun::passwordStaysOffTheCommandLine()
{
    QFETCH(QByteArray, release);
    // A stand-in Java home: its launcher hands everything to the real one, and its release
    // file tells which Java it is.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("bin")));
    const QString realJava = QStandardPaths::findExecutable(QStringLiteral("java"));
    QVERIFY(!realJava.isEmpty());
    QFile launcher(home.filePath(QStringLiteral("bin/java")));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write("#!/bin/sh\nexec '" + QFile::encodeName(realJava) + "' \"$@\"\n");
    launcher.close();
    QVERIFY(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (!release.isEmpty()) {
        QFile releaseFile(home.filePath(QStringLiteral("release")));
        QVERIFY(releaseFile.open(QIODevice::WriteOnly));
        releaseFile.write(release);
    }
    const QString record = home.filePath(QStringLiteral("cmdline"));
    qputenv("KESTRUNE_DOUBLE_CMDLINE", QFile::encodeName(record));
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(home.filePath(QStringLiteral("bin"))) + ':' + savedPath);
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", savedPath); });

    const QString password =
        QString::fromUtf8("pw-%1 \"密\"").arg(QCoreApplication::applicationPid());
    m_password = password;
    QCOMPARE(generate("normal").report.status, GenerateStatus::Verified);
    QFile recorded(record);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    const QByteArray cmdline = recorded.readAll();
    QVERIFY(cmdline.contains("KestruneLauncher"));
    QVERIFY(!cmdline.contains(password.toUtf8()));
    QVERIFY(!cmdline.contains("pw-"));
    QVERIFY(!statusText(GenerateReport{}).contains(QStringLiteral("其他用户可见")));
}
#endif

void TestKeyToolRun::argumentsReachTheToolExactly_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("plain") << "123456" << QStringList{"123456"};
    QTest::newRow("spaces") << " pass word " << QStringList{" pass word "};
    QTest::newRow("quotes") << R"(a"b""c")" << QStringList{R"(a"b""c")"};
    QTest::newRow("backslashes") << R"(\a\\"\)" << QStringList{R"(\a\\"\)"};
    QTest::newRow("tab") << "a\tb" << QStringList{"a\tb"};
    QTest::newRow("non-ASCII") << QString::fromUtf8("密码ü")
                               << QStringList{QString::fromUtf8("密码ü")};
    QTest::newRow("leading dash") << "-version" << QStringList{"-version"};
    QTest::newRow("leading at") << "@args" << QStringList{"@args"};
    QTest::newRow("wildcards") << "*?" << QStringList{"*?"};
    // What a command line or an argument file would split, join, drop or unescape.
    QTest::newRow("hash") << "a#b #c" << QStringList{"a#b #c"};
    QTest::newRow("leading hash") << "#x" << QStringList{"#x"};
    QTest::newRow("single quotes") << "'a' 'b" << QStringList{"'a' 'b"};
    QTest::newRow("backslash last") << "ab\\" << QStringList{"ab\\"};
    QTest::newRow("escape-like") << R"(\n\t\f\r\u0041)" << QStringList{R"(\n\t\f\r\u0041)"};
    QTest::newRow("line ends") << "a\nb\rc\r\n" << QStringList{"a\nb\rc\r\n"};
    QTest::newRow("form feed") << "a\fb" << QStringList{"a\fb"};
    // No command line carries these; standard input does.
    QTest::newRow("NUL") << QString::fromUtf8("a\0b", 3)
                         << QStringList{QString::fromUtf8("a\0b", 3)};
    QTest::newRow("emoji") << QString::fromUtf8("key🔑") << QStringList{QString::fromUtf8("key🔑")};
    // As "java -cp druid.jar ConfigTools ''" gives it.
    QTest::newRow("empty password: one empty argument") << "" << QStringList{""};
}

void TestKeyToolRun::argumentsReachTheToolExactly()
{
    QFETCH(QString, password);
    QFETCH(QStringList, expected);
    m_password = password;
    QCOMPARE(generate("args").report.status, GenerateStatus::ValueMissing);

    QStringList expectedLines;
    for (qsizetype i = 0; i < expected.size(); ++i)
        expectedLines.append(QStringLiteral("arg:%1:%2")
                                 .arg(i)
                                 .arg(QString::fromLatin1(expected.at(i).toUtf8().toHex())));
    expectedLines.append(QStringLiteral("argc:%1").arg(expected.size()));
    QCOMPARE(m_output, expectedLines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QCOMPARE(m_errorOutput, QString());
}

// An empty database password is a password too: the tool encrypts the empty string, and the
// set is checked against it. The real pool's tool throws when it is given no argument at all.
void TestKeyToolRun::emptyPasswordMakesAVerifiedSet_data()
{
    QTest::addColumn<QString>("jar");
    QTest::addColumn<QString>("password");
    QTest::newRow("key tool double") << QStringLiteral(KEYTOOL_DOUBLE_JAR) << "";
    QTest::newRow("the real pool") << QStringLiteral(REAL_POOL_JAR) << "";
    QTest::newRow("the real pool, a password") << QStringLiteral(REAL_POOL_JAR) << "s3cret!";
}

void TestKeyToolRun::emptyPasswordMakesAVerifiedSet()
{
    QFETCH(QString, jar);
    QFETCH(QString, password);
    QVERIFY2(QFileInfo(jar).isFile(), qPrintable(jar));
    m_jar = jar;
    m_password = password;
    const RunVerdict verdict = generate("normal");
    QCOMPARE(m_errorOutput, QString());
    QCOMPARE(verdict.report.status, GenerateStatus::Verified);
    QVERIFY(verdict.values.password && !verdict.values.password->isEmpty());
}

void TestKeyToolRun::jarInNonAsciiFolderIsFound()
{
    // The path reaches Java the way the password does, decoded in the child's locale.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString jar = folder.filePath(QString::fromUtf8("密钥 目录/Ärger.jar"));
    QVERIFY(QDir().mkpath(QFileInfo(jar).path()));
    QVERIFY(QFile::copy(QStringLiteral(KEYTOOL_DOUBLE_JAR), jar));
    m_jar = jar;
    m_password = QString::fromUtf8("密码");
    QCOMPARE(generate("args").report.status, GenerateStatus::ValueMissing);
    QCOMPARE(m_output, QStringLiteral("arg:0:%1\nargc:1\n")
                           .arg(QString::fromLatin1(QString::fromUtf8("密码").toUtf8().toHex())));
    QCOMPARE(m_errorOutput, QString());
}

void TestKeyToolRun::jarFolderReachesJavaExactly_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::newRow("spaces") << " two  words ";
    QTest::newRow("double quotes") << R"(a "b")";
    QTest::newRow("single quote") << "it's";
    QTest::newRow("hash") << "#x #y";
    QTest::newRow("backslashes") << R"(a\)";
    QTest::newRow("Chinese") << QString::fromUtf8("密钥");
}

void TestKeyToolRun::jarFolderReachesJavaExactly()
{
    QFETCH(QString, folderName);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString jar = folder.filePath(folderName + QStringLiteral("/druid.jar"));
    QVERIFY(QDir().mkpath(QFileInfo(jar).path()));
    QVERIFY(QFile::copy(QStringLiteral(KEYTOOL_DOUBLE_JAR), jar));
    m_jar = jar;
    m_password = QStringLiteral("s3cret!");
    QCOMPARE(generate("normal").report.status, GenerateStatus::Verified);
}

void TestKeyToolRun::outputEdgeCasesKeepValuesWhole_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("password");
    QTest::newRow("private key written in two pieces") << QByteArray("split") << "s3cret!";
    QTest::newRow("CR LF split between reads") << QByteArray("crlf") << "s3cret!";
    // Recorded once: an 8192-bit key, whose private key line is over 6,000 characters.
    QTest::newRow("lines over 4,096 characters") << QByteArray("keyset") << "long key";
}

void TestKeyToolRun::outputEdgeCasesKeepValuesWhole()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, password);
    qputenv("KESTRUNE_DOUBLE_KEYSET", KESTRUNE_FIXTURES "/keyset-8192.txt");
    m_password = password;
    // Any cut, split or stray character in a value fails the check.
    const RunVerdict verdict = generate(mode);
    QCOMPARE(verdict.report.status, GenerateStatus::Verified);
    const ExtractedValues& values = verdict.values;
    QCOMPARE(m_output, QStringLiteral("privateKey:%1\npublicKey:%2\npassword:%3\n")
                           .arg(*values.privateKey, *values.publicKey, *values.password));
    QCOMPARE(m_errorOutput, QString());
    QVERIFY(values.privateKey->size() > 400);
}

void TestKeyToolRun::characterSplitBetweenReadsStaysWhole()
{
    QCOMPARE(generate("nonascii").report.status, GenerateStatus::ValueMissing);
    QCOMPARE(m_output, QString::fromUtf8("password:密码测试\n"));
    QCOMPARE(m_errorOutput, QString());
}

QTEST_GUILESS_MAIN(TestKeyToolRun)
#include "tst_keytoolrun.moc"
