#include "CapturedRun.h"
#include "LauncherClass.h"
#include "SearchPathJava.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

// What a run of the key tool leaves on the disk, with the real JVM and the key tool double:
// the password is in the JVM's memory, so no file the JVM writes may outlast the run, however
// the run ends.
class TestKeyToolTraces : public QObject
{
    Q_OBJECT

private slots:
    void noFileHoldsThePassword_data();
    void noFileHoldsThePassword();
};

namespace {

// Files in the places a JVM writes to on its own: its performance data, a crash report and a
// core file, in the system's and the user's temporary folder and the working folder.
// Only files changed since the run began are read.
QStringList filesHolding(const QByteArray& marker, const QDateTime& since)
{
    QStringList places{QStringLiteral("/tmp"), QDir::tempPath(), QDir::currentPath()};
    for (const QString& root : {QStringLiteral("/tmp"), QDir::tempPath()}) {
        const QFileInfoList folders =
            QDir(root).entryInfoList({QStringLiteral("hsperfdata_*"), QStringLiteral("kestrune-*")},
                                     QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo& folder : folders)
            places.append(folder.filePath());
    }
    places.removeDuplicates();

    QStringList found;
    for (const QString& place : places) {
        const QFileInfoList files = QDir(place).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& file : files) {
            if (file.lastModified() < since)
                continue;
            QFile content(file.filePath());
            if (content.open(QIODevice::ReadOnly) && content.readAll().contains(marker))
                found.append(file.filePath());
        }
    }
    return found;
}

} // namespace

void TestKeyToolTraces::noFileHoldsThePassword_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("signal");
#ifdef Q_OS_UNIX
    QTest::newRow("ended by itself") << QByteArray("normal") << 0;
    QTest::newRow("killed") << QByteArray("forever") << int(SIGKILL);
    QTest::newRow("crashed") << QByteArray("forever") << int(SIGSEGV);
#endif
}

void TestKeyToolTraces::noFileHoldsThePassword()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, mode);
    QFETCH(int, signal);
    const QByteArray marker =
        "marker-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    // File times may have a coarse grain.
    const QDateTime since = QDateTime::currentDateTime().addSecs(-2);

    qputenv("KESTRUNE_DOUBLE_MODE", mode);
    qint64 pid = 0;
    QString workingFolder;
    QStringList leftInWorkingFolder;
    QTemporaryDir launcherFolder;
    QVERIFY(launcherFolder.isValid());
    const LauncherPlacement launcher = placeLauncherClass(launcherFolder.path());
    QVERIFY2(!launcher.folder.isEmpty(), qPrintable(launcher.problem));
    {
        CapturedRun run;
        QString output;
        bool ended = false;
        connect(&run, &CapturedRun::ended, this, [&] { ended = true; });
        run.start(makeKeyToolCommand(QStringLiteral(KEYTOOL_DOUBLE_JAR), launcher.folder,
                                     javaLauncherOnSearchPath()),
                  [&](const QString& chunk) { output += chunk; });
        run.writeInput(launcherInput(QString::fromLatin1(marker)));
        QProcess* child = run.findChild<QProcess*>();
        QVERIFY(child);
        QTRY_VERIFY_WITH_TIMEOUT(!output.isEmpty() || ended, 30000);
        pid = child->processId();
        workingFolder = child->workingDirectory();
        QVERIFY(!workingFolder.isEmpty());
        QCOMPARE(QFileInfo(workingFolder).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                       QFile::WriteUser | QFile::ExeUser),
                 QFile::Permissions());
        if (signal != 0) {
            QCOMPARE(output, QStringLiteral("started\n"));
            QVERIFY(pid > 0);
            QCOMPARE(::kill(pid_t(pid), signal), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(ended, 30000);
        leftInWorkingFolder = QDir(workingFolder).entryList(QDir::Files);
        // Not even the private folder holds a crash report, so a crash followed by a kill of
        // this program, which leaves that folder behind, leaves no password on the disk.
        QVERIFY2(leftInWorkingFolder.isEmpty(), qPrintable(leftInWorkingFolder.join(' ')));
        if (signal == SIGSEGV) {
            // The JVM did handle the crash: it names where its report went.
            QVERIFY2(output.contains(QLatin1String("/dev/null")), qPrintable(output));
        }
    }
    qunsetenv("KESTRUNE_DOUBLE_MODE");

    QVERIFY2(!QFileInfo::exists(workingFolder), qPrintable(workingFolder));
    const QStringList holding = filesHolding(marker, since);
    QVERIFY2(holding.isEmpty(), qPrintable(holding.join(QLatin1Char(' '))));
#else
    QSKIP("the child is killed with POSIX signals");
#endif
}

QTEST_GUILESS_MAIN(TestKeyToolTraces)
#include "tst_keytooltraces.moc"
