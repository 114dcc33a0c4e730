#include "ClassDataArchive.h"
#include "KeyToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A press's run of the key tool, without the window, against the key tool double in a real
// JVM: what reaches the tool, what comes back, and what the run leaves for the next press.
class TestKeyToolRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstPressWithAJarLeavesAnArchiveForTheNext();
#ifdef Q_OS_LINUX
    void passwordStaysOffTheCommandLine_data();
    void passwordStaysOffTheCommandLine();
#endif
    void argumentsReachTheToolExactly_data();
    void argumentsReachTheToolExactly();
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

    KeyToolRun m_run;
    QString m_jar;
    QString m_password;
    QString m_output;
    QString m_errorOutput;
};

void TestKeyToolRun::init()
{
    m_jar = QStringLiteral(KEYTOOL_DOUBLE_JAR);
    m_password.clear();
}

void TestKeyToolRun::cleanup()
{
    m_run.stop();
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

// The press itself writes no class-data archive (the user would wait for it); a run of its
// own does, out of sight, and the next press maps it.
void TestKeyToolRun::firstPressWithAJarLeavesAnArchiveForTheNext()
{
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const auto restore = qScopeGuard([&] {
        if (savedCache.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", savedCache);
    });
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString folder = ClassDataArchive::defaultFolder();
    QVERIFY(folder.startsWith(cache.path()));
    const auto archives = [&] {
        return QDir(folder).entryList(
            {QStringLiteral("*") + QLatin1String(ClassDataArchive::Suffix)}, QDir::Files);
    };

    m_password = QStringLiteral("s3cret!");
    QCOMPARE(generate("normal").report.status, GenerateStatus::Verified);
    QVERIFY(!m_run.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(archives().size(), 1, 30000);
    QCOMPARE(generate("normal").report.status, GenerateStatus::Verified);
    QCOMPARE(archives().size(), 1);
}

#ifdef Q_OS_LINUX
void TestKeyToolRun::passwordStaysOffTheCommandLine_data()
{
    QTest::addColumn<QByteArray>("release");
    QTest::addColumn<bool>("onCommandLine");
    QTest::newRow("Java 17: argument file") << QByteArray("JAVA_VERSION=\"17.0.2\"\n") << false;
    QTest::newRow("Java 8: command line, and the status says so")
        << QByteArray("JAVA_VERSION=\"1.8.0_402\"\n") << true;
    QTest::newRow("unknown release: command line") << QByteArray() << true;
}

void TestKeyToolRun::passwordStaysOffTheCommandLine()
{
    QFETCH(QByteArray, release);
    QFETCH(bool, onCommandLine);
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

    const QString password =
        QString::fromUtf8("pw-%1 \"密\"").arg(QCoreApplication::applicationPid());
    m_password = password;
    const GenerateReport report = generate("normal").report;
    qputenv("PATH", savedPath);

    // The values still verify, with the password read from the argument file.
    QCOMPARE(report.status, GenerateStatus::Verified);
    QFile recorded(record);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    const QByteArray cmdline = recorded.readAll();
    QVERIFY(!cmdline.isEmpty());
    QCOMPARE(cmdline.contains(password.toUtf8()), onCommandLine);
    QCOMPARE(report.passwordWasVisible, onCommandLine);
    QCOMPARE(statusText(report).contains(QStringLiteral("其他用户可见")), onCommandLine);
    if (!onCommandLine) {
        QVERIFY2(cmdline.contains("@/dev/fd/"), cmdline.constData());
        // Only the launcher and the argument file's name.
        QCOMPARE(cmdline.count('\0'), 2);
    }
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
    // What an argument file would otherwise split, join, drop or unescape.
    QTest::newRow("hash") << "a#b #c" << QStringList{"a#b #c"};
    QTest::newRow("leading hash") << "#x" << QStringList{"#x"};
    QTest::newRow("single quotes") << "'a' 'b" << QStringList{"'a' 'b"};
    QTest::newRow("backslash last") << "ab\\" << QStringList{"ab\\"};
    QTest::newRow("escape-like") << R"(\n\t\f\r\u0041)" << QStringList{R"(\n\t\f\r\u0041)"};
    QTest::newRow("line ends") << "a\nb\rc\r\n" << QStringList{"a\nb\rc\r\n"};
    QTest::newRow("form feed") << "a\fb" << QStringList{"a\fb"};
    QTest::newRow("empty password: no argument") << "" << QStringList{};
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
