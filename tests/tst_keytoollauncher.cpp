/*
 * Compares the class bytes from launcherClassFile() with a fresh build of their source, then lets
 * placeLauncherClass() put them into temporary folders and checks what is on disk afterwards. The
 * placement tests use the carried bytes as their reference, so a class that lags behind its source
 * shows up only in the build comparison. Each test makes its own temporary folder, so they need no
 * order among themselves.
 */
#include "LauncherClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Our launcher class as the program carries it: the class file is what its source compiles to
// for Java 8, and it is put where only the user can change it.
class TestKeyToolLauncher : public QObject
{
    Q_OBJECT

private slots:
    void carriedClassIsItsSourceCompiledForJava8();
    void classIsPutInPlaceAndMended_data();
    void classIsPutInPlaceAndMended();
#ifdef Q_OS_UNIX
    void folderOthersCanWriteIsRefused();
#endif
};

void TestKeyToolLauncher::carriedClassIsItsSourceCompiledForJava8()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    // Built as the committed class is built, by the script, with the compiler CMake found.
    QProcess build;
    // The rest of the environment is kept, so the script still has PATH for the commands it calls.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("JAVAC"), QStringLiteral(JAVAC));
    build.setProcessEnvironment(environment);
    build.start(QStringLiteral("sh"), {QStringLiteral(LAUNCHER_BUILD_SCRIPT), out.path()});
    QVERIFY(build.waitForFinished(120000));
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    QVERIFY2(build.exitStatus() == QProcess::NormalExit && build.exitCode() == 0,
             build.readAllStandardError().constData());
    QFile compiled(out.filePath(QStringLiteral("KestruneLauncher.class")));
    QVERIFY(compiled.open(QIODevice::ReadOnly));
    const QByteArray fromSource = compiled.readAll();

    const QByteArray carried = launcherClassFile();
    QVERIFY(!carried.isEmpty());
    QVERIFY2(carried == fromSource,
             "keytool/launcher/KestruneLauncher.class is not its source compiled: run "
             "scripts/build-launcher-class.sh");
    // Class file version 52: Java 8 loads it.
    QCOMPARE(carried.mid(0, 8), QByteArray::fromHex("cafebabe00000034"));
}

void TestKeyToolLauncher::classIsPutInPlaceAndMended_data()
{
    QTest::addColumn<QByteArray>("present");
    QTest::newRow("missing") << QByteArray();
    // Begins with the class file magic number, so looking at the first four bytes would not tell
    // it apart.
    QTest::newRow("another class in its place") << QByteArray("\xca\xfe\xba\xbe not ours");
    // What is there is correct, so only the length or the whole content gives it away.
    QTest::newRow("cut short") << launcherClassFile().left(100);
}

void TestKeyToolLauncher::classIsPutInPlaceAndMended()
{
    QFETCH(QByteArray, present);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.filePath(QStringLiteral("cache/launcher"));
    const QString classFile = folder + QStringLiteral("/KestruneLauncher.class");
    // In the "missing" row neither folder level exists, so the placement has to create both.
    if (!present.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        // Set explicitly because mkpath() follows the umask.
        QVERIFY(
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Closed, and so flushed, at the end of this block, before the placement looks at it.
        QFile file(classFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(present);
    }

    const LauncherPlacement placement = placeLauncherClass(folder);
    QVERIFY2(placement.problem.isEmpty(), qPrintable(placement.problem));
    QCOMPARE(placement.folder, folder);
    QFile file(classFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), launcherClassFile());
#ifdef Q_OS_UNIX
    QCOMPARE(QFileInfo(folder).permissions() & (QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
#endif
    // Once in place it is left alone.
    const QDateTime written = QFileInfo(classFile).lastModified();
    // Lets the clock move on, so that a second write would show as a later modification time.
    QTest::qWait(20);
    QCOMPARE(placeLauncherClass(folder).folder, folder);
    QCOMPARE(QFileInfo(classFile).lastModified(), written);
}

#ifdef Q_OS_UNIX
// A class put there by someone else would run with the password.
void TestKeyToolLauncher::folderOthersCanWriteIsRefused()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.filePath(QStringLiteral("launcher"));
    QVERIFY(QDir().mkpath(folder));
    // The owner keeps full access, so a refusal can't come from a failed write.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::WriteOther | QFile::ExeOther));
    const LauncherPlacement placement = placeLauncherClass(folder);
    QVERIFY(placement.folder.isEmpty());
    QVERIFY(!placement.problem.isEmpty());
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/KestruneLauncher.class")));
}
#endif

QTEST_GUILESS_MAIN(TestKeyToolLauncher)
#include "tst_keytoollauncher.moc"
