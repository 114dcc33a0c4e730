#include "KeyToolCommand.h"
#include "LauncherClass.h"
#include "PlainMessage.h"
#include "ToolOutput.h"
#include "Unit1.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qt_windows.h>

namespace {

const char ProcessFailedMessage[] = "can not create process";

// What the stand-in java.exe wrote about itself (tests/helpers/java_standin.cpp).
struct StandinRecord
{
    QString exe;
    qint64 pid = 0;
    bool console = true;
    uint ansiCodePage = 0;
    QStringList wide;
    QList<QByteArray> ansi;
    QByteArray standardInput;
};

std::optional<StandinRecord> readRecord(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    StandinRecord record;
    bool complete = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        const QByteArray& key = fields.first();
        const QByteArray value = fields.last();
        if (key == "exe")
            record.exe = QString::fromUtf8(QByteArray::fromHex(value));
        else if (key == "pid")
            record.pid = value.toLongLong();
        else if (key == "console")
            record.console = value != "0";
        else if (key == "acp")
            record.ansiCodePage = value.toUInt();
        else if (key == "wide")
            record.wide.append(QString::fromUtf8(QByteArray::fromHex(value)));
        else if (key == "ansi")
            record.ansi.append(QByteArray::fromHex(value));
        else if (key == "stdin")
            record.standardInput = QByteArray::fromHex(value);
        else if (key == "end")
            complete = true;
    }
    return complete ? std::optional(record) : std::nullopt;
}

// The argument as the system hands it to a program that reads its command line in the ANSI
// code page (GetCommandLineA): characters the code page lacks become their best fit or '?'.
QByteArray inAnsiCodePage(const QString& text)
{
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int size =
        WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// Waits until the process has ended; true also when it is gone already.
bool processEnds(qint64 pid, int timeout)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (process == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    const bool ended = WaitForSingleObject(process, DWORD(timeout)) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

} // namespace

// How Kestrune starts java.exe on Windows, seen from the child: a native stand-in records the
// command line it got, its console and its process, and answers like the key tool.
class TestWindowsLauncher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void argumentsReachJavaExactly_data();
    void argumentsReachJavaExactly();
    void javaIsTakenFromThePathOnly_data();
    void javaIsTakenFromThePathOnly();
    void childHasNoConsoleWindow();
    void outputIsLiveAndErrorsComeAfter();
    void everyWayOutEndsTheChild_data();
    void everyWayOutEndsTheChild();

private:
    GenerateReport generate(const QString& password);
    void startForever();
    QString recordPath() const { return m_scratch.filePath(QStringLiteral("record.txt")); }

    QTemporaryDir m_scratch;
    QString m_standin;
    QString m_javaFolder; // the only java.exe on PATH
    QString m_jar;
    QByteArray m_savedPath;
    QString m_savedCurrent;
    QStringList m_planted;
    std::unique_ptr<TForm1> m_form;
    QStringList m_messages;
};

void TestWindowsLauncher::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // A Java home with a blank in its name, as under "Program Files".
    m_javaFolder = m_scratch.filePath(QStringLiteral("java home/bin"));
    QVERIFY(QDir().mkpath(m_javaFolder));
    // Made absolute now: a path without a drive, as the build names it, is relative to the
    // current drive, which a test changes.
    m_standin = QFileInfo(QStringLiteral(JAVA_STANDIN)).absoluteFilePath();
    QVERIFY(QFile::copy(m_standin, m_javaFolder + QStringLiteral("/java.exe")));
    // The stand-in reads no jar, but Kestrune starts nothing for a path that names no file.
    m_jar = m_scratch.filePath(QStringLiteral("druid jars/druid 1.2.jar"));
    QVERIFY(QDir().mkpath(QFileInfo(m_jar).path()));
    QFile jar(m_jar);
    QVERIFY(jar.open(QIODevice::WriteOnly));
    jar.close();
    m_savedPath = qgetenv("PATH");
    m_savedCurrent = QDir::currentPath();
    qInfo("ANSI code page %u", GetACP());
    qputenv("KESTRUNE_STANDIN_RECORD", QDir::toNativeSeparators(recordPath()).toUtf8());
}

void TestWindowsLauncher::init()
{
    qputenv("PATH", QDir::toNativeSeparators(m_javaFolder).toUtf8());
    QFile::remove(recordPath());
    m_messages.clear();
    PlainMessage::setObserver([this](const QString& text) { m_messages.append(text); });
    m_form = std::make_unique<TForm1>();
    m_form->show();
    m_form->LabeledEdit_FielDir->setText(m_jar);
}

void TestWindowsLauncher::cleanup()
{
    m_form.reset();
    PlainMessage::setObserver({});
    qunsetenv("KESTRUNE_STANDIN_MODE");
    qputenv("PATH", m_savedPath);
    QDir::setCurrent(m_savedCurrent);
    for (const QString& file : std::as_const(m_planted))
        QFile::remove(file);
    m_planted.clear();
}

void TestWindowsLauncher::cleanupTestCase()
{
    qunsetenv("KESTRUNE_STANDIN_RECORD");
}

GenerateReport TestWindowsLauncher::generate(const QString& password)
{
    m_form->LabeledEdit_pass->setText(password);
    QSignalSpy done(m_form.get(), &TForm1::generateDone);
    m_form->Button4->click();
    if (done.isEmpty() && !done.wait(20000))
        qFatal("Generate did not end");
    return done.first().first().value<GenerateReport>();
}

void TestWindowsLauncher::argumentsReachJavaExactly_data()
{
    QTest::addColumn<QString>("password");

    QTest::newRow("plain") << "123456";
    QTest::newRow("quotes") << R"("quoted" and a"b)";
    QTest::newRow("backslashes before a quote") << R"(a\"b\\"c)";
    QTest::newRow("backslashes at the end") << R"(end\\)";
    QTest::newRow("lone backslashes") << R"(a\b\\c)";
    QTest::newRow("blanks and a tab") << QString::fromUtf8("  two  blanks\tand tab ");
    QTest::newRow("file patterns") << "*.jar ? *";
    QTest::newRow("environment reference") << "%PATH% %USERNAME";
    QTest::newRow("shell characters") << "a^b&c|d<e>f(g)!h";
    QTest::newRow("leading minus") << "-version";
    QTest::newRow("leading at") << "@args.txt";
    QTest::newRow("only a quote") << R"(")";
    QTest::newRow("Chinese") << QString::fromUtf8("数据库密码");
    QTest::newRow("emoji") << QString::fromUtf8("key🔑");
    QTest::newRow("everything") << QString::fromUtf8(R"(-@"x\" %OS% ^&|*? 密🔑\)");
}

void TestWindowsLauncher::argumentsReachJavaExactly()
{
    QFETCH(QString, password);
    const GenerateReport report = generate(password);
    // The stand-in's values are no key set; what matters here is what it received.
    QCOMPARE(report.status, GenerateStatus::VerificationFailed);
    const std::optional<StandinRecord> record = readRecord(recordPath());
    QVERIFY(record);

    // The JVM's own options, then the class path, our launcher and the tool's class: the
    // password is on no command line, whatever the code page can carry.
    const QStringList expected =
        makeKeyToolCommand(m_jar, defaultLauncherFolder(), QStringLiteral("java.exe")).arguments;
    QCOMPARE(expected.mid(expected.size() - 4),
             (QStringList{QStringLiteral("-cp"),
                          QDir::toNativeSeparators(defaultLauncherFolder()) +
                              QDir::listSeparator() + QDir::toNativeSeparators(m_jar),
                          QStringLiteral("KestruneLauncher"),
                          QStringLiteral("com.alibaba.druid.filter.config.ConfigTools")}));
    QCOMPARE(record->wide, expected);
    // What the Java launcher reads: the same split, in the ANSI code page.
    QList<QByteArray> expectedAnsi;
    for (const QString& argument : expected)
        expectedAnsi.append(inAnsiCodePage(argument));
    QCOMPARE(record->ansi, expectedAnsi);
    for (const QString& argument : std::as_const(record->wide))
        QVERIFY(!argument.contains(password));
    // The password comes on standard input, byte for byte.
    QCOMPARE(record->standardInput, password.toUtf8());
}

void TestWindowsLauncher::javaIsTakenFromThePathOnly_data()
{
    QTest::addColumn<bool>("onPath");
    QTest::newRow("java.exe on PATH") << true;
    QTest::newRow("no java.exe on PATH") << false;
}

void TestWindowsLauncher::javaIsTakenFromThePathOnly()
{
    QFETCH(bool, onPath);
    // Copies in the current folder and beside the program: Windows' own search would look
    // in both before PATH.
    const QString current = m_scratch.filePath(QStringLiteral("current folder"));
    QVERIFY(QDir().mkpath(current));
    QVERIFY(QDir::setCurrent(current));
    for (const QString& folder : {current, QCoreApplication::applicationDirPath()}) {
        const QString planted = folder + QStringLiteral("/java.exe");
        QVERIFY2(QFile::copy(m_standin, planted), qPrintable(planted));
        m_planted.append(planted);
    }
    QTemporaryDir noJava;
    const QByteArray javaHome = qgetenv("JAVA_HOME");
    const QByteArray jdkHome = qgetenv("JDK_HOME");
    const auto putBack = qScopeGuard([&] {
        if (!javaHome.isNull())
            qputenv("JAVA_HOME", javaHome);
        if (!jdkHome.isNull())
            qputenv("JDK_HOME", jdkHome);
    });
    if (!onPath) {
        qputenv("PATH", QDir::toNativeSeparators(noJava.path()).toUtf8());
        // Nor anywhere else the finder looks: the test's Wine prefix has no Java installed.
        qunsetenv("JAVA_HOME");
        qunsetenv("JDK_HOME");
    }

    const GenerateReport report = generate(QStringLiteral("123456"));
    const std::optional<StandinRecord> record = readRecord(recordPath());
    if (onPath) {
        QCOMPARE(report.status, GenerateStatus::VerificationFailed);
        QVERIFY(record);
        QCOMPARE(QFileInfo(record->exe).canonicalFilePath(),
                 QFileInfo(m_javaFolder + QStringLiteral("/java.exe")).canonicalFilePath());
    } else {
        QCOMPARE(report.status, GenerateStatus::JavaNotFound);
        QVERIFY2(!record, qPrintable(record ? record->exe : QString()));
        QCOMPARE(m_messages, QStringList{QString::fromLatin1(ProcessFailedMessage)});
    }
}

void TestWindowsLauncher::childHasNoConsoleWindow()
{
    // Kestrune is a GUI program without a console of its own. This test program is a
    // console one: let go of its console, so that a child without CREATE_NO_WINDOW would
    // get a console window of its own, as under Kestrune.
    FreeConsole();
    QCOMPARE(generate(QStringLiteral("123456")).status, GenerateStatus::VerificationFailed);
    const std::optional<StandinRecord> record = readRecord(recordPath());
    QVERIFY(record);
    QCOMPARE(record->console, false);

    // Wine gives such a child no console window either way, so the flag that asks Windows
    // for none is checked at the start itself too.
    startForever();
    QProcess* child = m_form->findChild<QProcess*>();
    QVERIFY(child);
    const auto modifier = child->createProcessArgumentsModifier();
    QVERIFY(modifier);
    QProcess::CreateProcessArguments arguments{};
    modifier(&arguments);
    QVERIFY(arguments.flags & CREATE_NO_WINDOW);
}

void TestWindowsLauncher::outputIsLiveAndErrorsComeAfter()
{
    qputenv("KESTRUNE_STANDIN_MODE", "live");
    const QString go = m_scratch.filePath(QStringLiteral("go"));
    qputenv("KESTRUNE_STANDIN_GO", QDir::toNativeSeparators(go).toUtf8());
    QSignalSpy done(m_form.get(), &TForm1::generateDone);
    m_form->Button4->click();

    // The first line shows while the tool still runs (it waits for the go file).
    QTRY_COMPARE_WITH_TIMEOUT(toolOutputIn(m_form->Memo1->toPlainText()),
                              QStringLiteral("privateKey:LIVE-PRIVATE\n"), 10000);
    QVERIFY(m_form->isGenerating());
    QVERIFY(done.isEmpty());

    QFile goFile(go);
    QVERIFY(goFile.open(QIODevice::WriteOnly));
    goFile.close();
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().first().value<GenerateReport>().status,
             GenerateStatus::VerificationFailed);
    QCOMPARE(toolOutputIn(m_form->Memo1->toPlainText()),
             QStringLiteral("privateKey:LIVE-PRIVATE\npublicKey:LIVE-PUBLIC\n"
                            "password:LIVE-PASSWORD\na warning after the values\n"));
    QFile::remove(go);
    qunsetenv("KESTRUNE_STANDIN_GO");
}

void TestWindowsLauncher::everyWayOutEndsTheChild_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("second press") << "press";
    QTest::newRow("Exit") << "exit";
    QTest::newRow("closing the window") << "close";
}

void TestWindowsLauncher::startForever()
{
    qputenv("KESTRUNE_STANDIN_MODE", "forever");
    QFile::remove(recordPath());
    m_form->Button4->click();
    QTRY_COMPARE_WITH_TIMEOUT(toolOutputIn(m_form->Memo1->toPlainText()),
                              QStringLiteral("started\n"), 10000);
}

void TestWindowsLauncher::everyWayOutEndsTheChild()
{
    QFETCH(QString, way);
    startForever();
    const std::optional<StandinRecord> record = readRecord(recordPath());
    QVERIFY(record);
    QVERIFY(!processEnds(record->pid, 300)); // it does run

    if (way == QLatin1String("press")) {
        m_form->Button4->click();
    } else if (way == QLatin1String("exit")) {
        m_form->Button1->click();
        QVERIFY(!m_form->isVisible());
    } else {
        QVERIFY(m_form->close());
    }
    QVERIFY2(processEnds(record->pid, 5000), "the key tool kept running");
    if (way == QLatin1String("press")) {
        // The second press started a run of its own, which the window's end stops.
        QTRY_COMPARE_WITH_TIMEOUT(toolOutputIn(m_form->Memo1->toPlainText()),
                                  QStringLiteral("started\n"), 10000);
        QVERIFY(m_form->isGenerating());
    }
}

QTEST_MAIN(TestWindowsLauncher)
#include "tst_windowslauncher.moc"
