#include "JavaLauncherVersion.h"
#include "JavaPlaces.h"
#include "KeyToolCommand.h"
#include "SearchPathJava.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestKeyToolCommand : public QObject
{
    Q_OBJECT

private slots:
    void buildsArgumentVector_data();
    void buildsArgumentVector();
    void passwordGoesToStandardInputWithItsLength_data();
    void passwordGoesToStandardInputWithItsLength();
    void launcherFoundOnAbsolutePathEntriesOnly();
    void launcherThatCannotBeExecutedIsSkipped_data();
    void launcherThatCannotBeExecutedIsSkipped();
    void launcherVersionFromItsJavaHome_data();
    void launcherVersionFromItsJavaHome();
    void launcherReplacedInPlaceIsReadAgain();
};

void TestKeyToolCommand::buildsArgumentVector_data()
{
    QTest::addColumn<QString>("jar");
    QTest::addColumn<QString>("expectedJar");

    const QString cwd = QDir::currentPath();
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };
#ifdef Q_OS_WIN
    // Without a drive, "/opt" is relative to the current drive.
    const QString root = cwd.left(2);
#else
    const QString root;
#endif
    QTest::newRow("absolute jar") << root + "/opt/druid/druid-1.2.jar"
                                  << native(root + "/opt/druid/druid-1.2.jar");
    QTest::newRow("relative jar made absolute") << "druid.jar" << native(cwd + "/druid.jar");
    QTest::newRow("jar named like an argument file") << "@druid.jar" << native(cwd + "/@druid.jar");
    QTest::newRow("jar named like an option") << "-version" << native(cwd + "/-version");
}

void TestKeyToolCommand::buildsArgumentVector()
{
    QFETCH(QString, jar);
    QFETCH(QString, expectedJar);

    QTemporaryDir launcherFolder;
    QVERIFY(launcherFolder.isValid());
    const KeyToolCommand command =
        makeKeyToolCommand(jar, launcherFolder.path(), QStringLiteral("/usr/bin/java"));
    QCOMPARE(command.program, QStringLiteral("/usr/bin/java"));
    // The JVM's options first, the first of them the one that lets any JVM skip the rest;
    // then exactly the class path, our launcher first, and the two classes. What each option
    // does is proven where the JVM runs (tst_keytooltraces).
    const qsizetype classPath = command.arguments.indexOf(QStringLiteral("-cp"));
    QVERIFY(classPath > 0);
    QCOMPARE(command.arguments.first(), QStringLiteral("-XX:+IgnoreUnrecognizedVMOptions"));
    for (const QString& option : command.arguments.first(classPath))
        QVERIFY2(option.startsWith(QLatin1Char('-')), qPrintable(option));
    QCOMPARE(command.arguments.sliced(classPath),
             QStringList({"-cp",
                          QDir::toNativeSeparators(launcherFolder.path()) + QDir::listSeparator() +
                              expectedJar,
                          "KestruneLauncher", "com.alibaba.druid.filter.config.ConfigTools"}));
}

void TestKeyToolCommand::passwordGoesToStandardInputWithItsLength_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("empty") << QString() << QByteArray::fromHex("00000000");
    QTest::newRow("ASCII") << "123456" << QByteArray::fromHex("00000006") + "123456";
    // The length counts UTF-8 bytes, not characters.
    QTest::newRow("Chinese") << QString::fromUtf8("密码")
                             << QByteArray::fromHex("00000006") + QByteArray("密码");
    QTest::newRow("line ends and NUL are bytes like others")
        << QString::fromUtf8("a\nb\r\0c", 6)
        << QByteArray::fromHex("00000006") + QByteArray("a\nb\r\0c", 6);
    // Every byte of the length counts, the most significant first.
    QTest::newRow("70,000 bytes") << QString(70000, QLatin1Char('x'))
                                  << QByteArray::fromHex("00011170") + QByteArray(70000, 'x');
    // The bytes the key set is checked against, also for text that is not valid UTF-16.
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) << QByteArray::fromHex("000000013f");
}

void TestKeyToolCommand::passwordGoesToStandardInputWithItsLength()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, input);
    const QByteArray sent = launcherInput(password);
    QCOMPARE(sent.first(input.size()), input);
    // Then zeros, which the launcher never reads, up to the least it is sent.
    QCOMPARE(sent.size(), qMax(input.size(), LauncherInputMinimum));
    QCOMPARE(sent.count('\0') - input.count('\0'), sent.size() - input.size());
}

void TestKeyToolCommand::launcherFoundOnAbsolutePathEntriesOnly()
{
    // A launcher in the current folder must never be picked, even when PATH names the
    // current folder through a relative or empty entry.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile launcher(folder.filePath(javaLauncherName()));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write("#!/bin/sh\n");
    launcher.close();
    QVERIFY(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QByteArray savedPath = qgetenv("PATH");
    const QString savedCwd = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const QChar separator = QDir::listSeparator();

    qputenv("PATH", QString(QStringLiteral(".") + separator + separator).toLocal8Bit());
    const QString fromRelativeEntries = javaLauncherOnSearchPath();
    qputenv("PATH", folder.path().toLocal8Bit());
    const QString fromAbsoluteEntry = javaLauncherOnSearchPath();

    qputenv("PATH", savedPath);
    QDir::setCurrent(savedCwd);
    QCOMPARE(fromRelativeEntries, QString());
    QCOMPARE(QFileInfo(fromAbsoluteEntry).canonicalFilePath(),
             QFileInfo(launcher.fileName()).canonicalFilePath());
    QVERIFY(QDir::isAbsolutePath(fromAbsoluteEntry));
}

void TestKeyToolCommand::launcherThatCannotBeExecutedIsSkipped_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("symlink loop") << "loop";
    QTest::newRow("not executable") << "plain file";
    QTest::newRow("folder") << "folder";
    QTest::newRow("dangling symlink") << "dangling";
}

void TestKeyToolCommand::launcherThatCannotBeExecutedIsSkipped()
{
#ifdef Q_OS_UNIX
    // The first PATH entry holds something named like the launcher that cannot be run; the
    // second holds a real one, which must be the one found.
    QFETCH(QString, obstacle);
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(first.isValid() && second.isValid());
    const QString blocked = first.filePath(javaLauncherName());
    if (obstacle == QLatin1String("loop")) {
        QVERIFY(QFile::link(blocked, blocked));
    } else if (obstacle == QLatin1String("dangling")) {
        QVERIFY(QFile::link(first.filePath(QStringLiteral("gone")), blocked));
    } else if (obstacle == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(blocked));
    } else {
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    QFile launcher(second.filePath(javaLauncherName()));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write("#!/bin/sh\n");
    launcher.close();
    QVERIFY(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", (first.path() + QDir::listSeparator() + second.path()).toLocal8Bit());
    const QString found = javaLauncherOnSearchPath();
    qputenv("PATH", savedPath);
    QCOMPARE(found, launcher.fileName());
#else
    QSKIP("symlinks and permission bits are set up on Unix only");
#endif
}

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

void TestKeyToolCommand::launcherVersionFromItsJavaHome_data()
{
    // Where the launcher is, relative to a temporary root; the release file, if any; the
    // feature version that follows.
    QTest::addColumn<QString>("launcher");
    QTest::addColumn<QString>("releaseFile");
    QTest::addColumn<QByteArray>("release");
    QTest::addColumn<int>("expected");
    const QByteArray other = "IMPLEMENTOR=\"Someone\"\n";
    QTest::newRow("Java 17") << "jdk/bin/java"
                             << "jdk/release" << other + "JAVA_VERSION=\"17.0.2\"\n"
                             << 17;
    QTest::newRow("Java 8 JRE") << "jre/bin/java"
                                << "jre/release" << QByteArray("JAVA_VERSION=\"1.8.0_402\"\n") << 8;
    QTest::newRow("Java 8 JDK, launcher in jre/bin")
        << "jdk/jre/bin/java"
        << "jdk/release" << QByteArray("JAVA_VERSION=\"1.8.0_402\"\n") << 8;
    QTest::newRow("Java 9, one number") << "jdk/bin/java"
                                        << "jdk/release" << QByteArray("JAVA_VERSION=\"9\"\n") << 9;
    QTest::newRow("no release file") << "jdk/bin/java" << QString() << QByteArray() << 0;
    QTest::newRow("release without a version") << "jdk/bin/java"
                                               << "jdk/release" << other << 0;
}

void TestKeyToolCommand::launcherVersionFromItsJavaHome()
{
    QFETCH(QString, launcher);
    QFETCH(QString, releaseFile);
    QFETCH(QByteArray, release);
    QFETCH(int, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    writeFile(root.filePath(launcher), "launcher");
    if (!releaseFile.isEmpty())
        writeFile(root.filePath(releaseFile), release);
    QCOMPARE(javaFeatureVersion(root.filePath(launcher)), expected);
#ifdef Q_OS_UNIX
    // Found through a link on the search path, as /usr/bin/java is.
    QVERIFY(QFile::link(root.filePath(launcher), root.filePath(QStringLiteral("java"))));
    QCOMPARE(javaFeatureVersion(root.filePath(QStringLiteral("java"))), expected);
#endif
}

void TestKeyToolCommand::launcherReplacedInPlaceIsReadAgain()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString launcher = root.filePath(QStringLiteral("jdk/bin/java"));
    writeFile(launcher, "launcher");
    writeFile(root.filePath(QStringLiteral("jdk/release")), "JAVA_VERSION=\"1.8.0_402\"\n");
    QCOMPARE(javaFeatureVersion(launcher), 8);
    // Kept: a changed release file alone is not read again.
    writeFile(root.filePath(QStringLiteral("jdk/release")), "JAVA_VERSION=\"17.0.2\"\n");
    QCOMPARE(javaFeatureVersion(launcher), 8);
    // An update replaces the launcher too, and the answer follows.
    QFile file(launcher);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                             QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(javaFeatureVersion(launcher), 17);
}

QTEST_APPLESS_MAIN(TestKeyToolCommand)
#include "tst_keytoolcommand.moc"
