#include "CapturedRun.h"
#include "ClassDataArchive.h"
#include "ExtractValues.h"
#include "JavaLauncherVersion.h"
#include "KeySetVerification.h"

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
// the password is on the JVM's command line, so no file the JVM writes may outlast the run,
// however the run ends.
class TestKeyToolTraces : public QObject
{
    Q_OBJECT

private slots:
    void noFileHoldsThePassword_data();
    void noFileHoldsThePassword();
    void classDataArchiveHoldsNoPassword();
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
    {
        CapturedRun run;
        QString output;
        bool ended = false;
        connect(&run, &CapturedRun::ended, this, [&] { ended = true; });
        run.start(
            makeKeyToolCommand(QStringLiteral(KEYTOOL_DOUBLE_JAR), QString::fromLatin1(marker)),
            [&](const QString& chunk) { output += chunk; });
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

// The real JVM writes the archive at the first run's exit and maps it in the next; a broken
// archive in its place is run past and replaced. No archive ever holds the password, and none
// of the JVM's archive messages reaches the output.
void TestKeyToolTraces::classDataArchiveHoldsNoPassword()
{
    const QString launcher = findJavaLauncher();
    if (javaFeatureVersion(launcher) < ClassDataArchive::FirstJavaWithDynamicArchives)
        QSKIP("the java on PATH makes no class-data archives");
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    const QString folder = cache.filePath(QStringLiteral("class-data"));
    const QString jar = QStringLiteral(KEYTOOL_DOUBLE_JAR);
    const QByteArray marker =
        "marker-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);

    // One run of the tool with the archive's options; whether it went well.
    const auto run = [&](bool expectArchiveUsed) {
        ClassDataArchive archive(folder, jar, launcher, javaFeatureVersion(launcher));
        if (archive.usesArchive() != expectArchiveUsed)
            return false;
        CapturedRun captured;
        QString output;
        bool ended = false;
        connect(&captured, &CapturedRun::ended, this, [&] { ended = true; });
        captured.start(
            makeKeyToolCommand(jar, QString::fromLatin1(marker), launcher, archive.jvmOptions()),
            [&](const QString& chunk) { output += chunk; });
        if (!QTest::qWaitFor([&] { return ended; }, 60000))
            return false;
        const ExtractedValues values = ExtractValues(output);
        const bool verified =
            values.privateKey && values.publicKey && values.password &&
            verifyKeySet({*values.privateKey, *values.publicKey, *values.password},
                         QString::fromLatin1(marker)) == KeySetCheck::Verified;
        // Nothing but the three lines: no "[warning][cds]" or any other JVM message.
        const bool clean = output.trimmed().split(QLatin1Char('\n')).size() == 3 &&
                           captured.errorOutput().isEmpty();
        if (!clean)
            qWarning("output: %s / errors: %s", qPrintable(output),
                     qPrintable(captured.errorOutput()));
        archive.runEnded(verified && clean);
        return verified && clean;
    };
    const auto holdingTheMarker = [&] {
        QStringList found;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
            QFile content(file.filePath());
            if (!content.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = content.readAll();
            if (bytes.contains(marker) ||
                bytes.contains(
                    QByteArray(reinterpret_cast<const char*>(QString::fromLatin1(marker).utf16()),
                               marker.size() * 2)))
                found.append(file.fileName());
        }
        return found;
    };

    qputenv("KESTRUNE_DOUBLE_MODE", "normal");
    QVERIFY2(run(false), "first run, writing the archive");
    const QStringList archives = QDir(folder).entryList(QDir::Files);
    QCOMPARE(archives.size(), 1);
    QVERIFY(QFileInfo(QDir(folder).filePath(archives.first())).size() > 4096);
    QVERIFY2(run(true), "a later run, mapping it");
    QCOMPARE(QDir(folder).entryList(QDir::Files), archives);

    // Junk where the archive was: run without it, and a sound one takes its place.
    {
        QFile archive(QDir(folder).filePath(archives.first()));
        QVERIFY(archive.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(archive.open(QIODevice::WriteOnly | QIODevice::Truncate));
        archive.write(QByteArray(8192, 'j'));
    }
    QVERIFY2(run(false), "a run past a broken archive");
    QVERIFY2(run(true), "the replaced archive mapped");
    qunsetenv("KESTRUNE_DOUBLE_MODE");

    const QStringList holding = holdingTheMarker();
    QVERIFY2(holding.isEmpty(), qPrintable(holding.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(TestKeyToolTraces)
#include "tst_keytooltraces.moc"
