#include "CapturedRun.h"
#include "ConfigPage.h"
#include "GenerateCommand.h"
#include "JavaFinder.h"
#include "KeyToolRun.h"
#include "PlainMessage.h"
#include "ToolOutput.h"
#include "Unit1.h"
#include "style/StyleColours.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#ifdef Q_OS_UNIX
#include "JavaOnPath.h"

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#endif

Q_DECLARE_METATYPE(GenerateStatus)

// The Generate command driven through the main window against the key tool double in a
// real JVM.
class TestGenerate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fillsGenuineValues();
    void onlyAVerifiedSetReachesTheFields_data();
    void onlyAVerifiedSetReachesTheFields();
    void passwordEditedDuringARunIsNotWhatIsChecked();
    void passwordTooLongKeepsItsErrorInView();
    void pathMustNameAFile_data();
    void pathMustNameAFile();
    void pathWithSeparatorIsRefused();
    void configurationFollowsTheLatestSet();
    void errorsShowAfterOutputAndAreNotScanned();
    void unmarkedOutputKeepsFields();
    void emptyPathStopsBeforeAnything();
    void missingJavaSaysSo();
#ifdef Q_OS_UNIX // the stand-in launchers are shell scripts
    void javaFoundOffThePathNamesItsHome_data();
    void javaFoundOffThePathNamesItsHome();
#endif
    void pressDuringRunStartsAfresh();
    void outputGoesToTheEndWhateverTheCursor();
    void closingTheWindowStopsTheTool();
    void closingTheWindowEndsTheJvmInReserve_data();
    void closingTheWindowEndsTheJvmInReserve();
#ifdef Q_OS_UNIX // the stand-in java is a shell script
    void floodIsStoppedAtTheOutputLimit_data();
    void floodIsStoppedAtTheOutputLimit();
#endif

private:
    // Presses Generate with the given mode of the double and waits until it is dealt with.
    GenerateReport generate(const QByteArray& mode, int timeout = 30000);
    QString java(const QStringList& arguments);
    // The pane after its first line, which names the Java that ran.
    QString toolOutput() const
    {
        return toolOutputIn(m_form->Memo1->toPlainText());
    }

    std::unique_ptr<TForm1> m_form;
    QStringList m_messages;
};

void TestGenerate::init()
{
    m_messages.clear();
    PlainMessage::setObserver([this](const QString& text) { m_messages.append(text); });
    m_form = std::make_unique<TForm1>();
    m_form->show();
    m_form->LabeledEdit_FielDir->setText(QStringLiteral(KEYTOOL_DOUBLE_JAR));
}

void TestGenerate::cleanup()
{
    m_form.reset();
    PlainMessage::setObserver({});
    qunsetenv("KESTRUNE_DOUBLE_MODE");
    qunsetenv("KESTRUNE_DOUBLE_KEYSET");
    qunsetenv("KESTRUNE_DOUBLE_CMDLINE");
}

GenerateReport TestGenerate::generate(const QByteArray& mode, int timeout)
{
    qputenv("KESTRUNE_DOUBLE_MODE", mode);
    QSignalSpy done(m_form.get(), &TForm1::generateDone);
    m_form->Button4->click();
    if (done.isEmpty() && !done.wait(timeout))
        qFatal("Generate did not end");
    const GenerateReport report = done.first().first().value<GenerateReport>();
    // What the status bar says is what the report says, also to assistive technology.
    if (m_form->StatusBar1->currentMessage() != statusText(report) ||
        m_form->StatusBar1->accessibleName() != statusText(report))
        qFatal("the status bar does not tell the outcome");
    return report;
}

QString TestGenerate::java(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("java"), arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void TestGenerate::fillsGenuineValues()
{
    m_form->LabeledEdit_pass->setText(QStringLiteral("s3cret!"));
    QCOMPARE(generate("normal").status, GenerateStatus::Verified);
    QCOMPARE(m_messages, QStringList());

    const QString privateKey = m_form->LabeledEdit1->text();
    const QString publicKey = m_form->LabeledEdit2->text();
    const QString encrypted = m_form->LabeledEdit3->text();
    QVERIFY(privateKey.size() > 300);
    QCOMPARE(toolOutput(), QStringLiteral("privateKey:%1\npublicKey:%2\npassword:%3\n")
                               .arg(privateKey, publicKey, encrypted));
    // The values are the real pair and cipher: decrypting gives back the password.
    QCOMPARE(java({"-cp", KEYTOOL_CHECK_JAR, "KeyToolCheck", publicKey, encrypted, privateKey}),
             QString::fromLatin1(QByteArray("s3cret!").toHex()));
}

void TestGenerate::onlyAVerifiedSetReachesTheFields_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<GenerateStatus>("expected");
    QTest::addColumn<QString>("says"); // words the status bar must show

    QTest::newRow("genuine set") << QByteArray("normal") << "s3cret!" << GenerateStatus::Verified
                                 << QString::fromUtf8("已校验一致");
    QTest::newRow("genuine set, non-ASCII password")
        << QByteArray("normal") << QString::fromUtf8("密码ü😀") << GenerateStatus::Verified
        << QString::fromUtf8("已校验一致");
    QTest::newRow("53 bytes still fit")
        << QByteArray("normal") << QString(53, QLatin1Char('x')) << GenerateStatus::Verified
        << QString::fromUtf8("已校验一致");
    QTest::newRow("54 bytes: keys printed, then the cipher fails")
        << QByteArray("normal") << QString(54, QLatin1Char('x')) << GenerateStatus::PasswordTooLong
        << QString::fromUtf8("密码超过 53 字节");
    QTest::newRow("18 Chinese characters are 54 bytes")
        << QByteArray("normal") << QString(18, QChar(0x5bc6)) << GenerateStatus::PasswordTooLong
        << QString::fromUtf8("密码超过 53 字节");
    // An empty database password is encrypted like any other, never the tool's usage line.
    QTest::newRow("empty password: a set for the empty string")
        << QByteArray("normal") << "" << GenerateStatus::Verified
        << QString::fromUtf8("已校验一致");
    QTest::newRow("password line missing")
        << QByteArray("missing") << "s3cret!" << GenerateStatus::ValueMissing
        << QString::fromUtf8("输出中缺少");
    QTest::newRow("no marked lines at all")
        << QByteArray("nomarkers") << "s3cret!" << GenerateStatus::ValueMissing
        << QString::fromUtf8("输出中缺少");
    QTest::newRow("cipher of another password")
        << QByteArray("wrongcipher") << "s3cret!" << GenerateStatus::VerificationFailed
        << QString::fromUtf8("校验失败");
    QTest::newRow("private key of another pair")
        << QByteArray("otherpair") << "s3cret!" << GenerateStatus::VerificationFailed
        << QString::fromUtf8("校验失败");
    QTest::newRow("only errors") << QByteArray("stderr") << "s3cret!" << GenerateStatus::ToolFailed
                                 << QString::fromUtf8("密钥工具出错");
    QTest::newRow("valid set, but the tool exits 3")
        << QByteArray("exit3") << "s3cret!" << GenerateStatus::ToolFailed
        << QString::fromUtf8("密钥工具出错");
}

// The three fields change together, to a set that belongs together, or not at all.
void TestGenerate::onlyAVerifiedSetReachesTheFields()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, password);
    QFETCH(GenerateStatus, expected);
    QFETCH(QString, says);
    const QStringList before{QStringLiteral("old1"), QStringLiteral("old2"),
                             QStringLiteral("old3")};
    m_form->LabeledEdit1->setText(before[0]);
    m_form->LabeledEdit2->setText(before[1]);
    m_form->LabeledEdit3->setText(before[2]);
    m_form->LabeledEdit_pass->setText(password);

    const GenerateReport report = generate(mode);
    QCOMPARE(report.status, expected);
    // Read by its words: a failure never claims a checked set, and says the fields stayed.
    const QString status = m_form->StatusBar1->currentMessage();
    QVERIFY2(status.contains(says), qPrintable(status));
    QCOMPARE(status.contains(QStringLiteral("已校验一致")), expected == GenerateStatus::Verified);
    QCOMPARE(status.contains(QStringLiteral("失败")), expected != GenerateStatus::Verified);
    const QStringList after{m_form->LabeledEdit1->text(), m_form->LabeledEdit2->text(),
                            m_form->LabeledEdit3->text()};
    if (expected != GenerateStatus::Verified) {
        QCOMPARE(after, before);
        return;
    }
    // Checked again outside Kestrune, by the JDK, the way the pool decrypts.
    QCOMPARE(java({"-cp", KEYTOOL_CHECK_JAR, "KeyToolCheck", after[1], after[2], after[0]}),
             QString::fromLatin1(password.toUtf8().toHex()));
    QCOMPARE(report.nonAsciiPassword, password.toUtf8().size() != password.size());
    QCOMPARE(statusText(report).contains(QLatin1String("UTF-8")), report.nonAsciiPassword);
}

// The set is checked against the password the tool was given, not against what the field
// holds once the tool is done.
void TestGenerate::passwordEditedDuringARunIsNotWhatIsChecked()
{
    m_form->LabeledEdit_pass->setText(QStringLiteral("s3cret!"));
    qputenv("KESTRUNE_DOUBLE_MODE", "normal");
    QSignalSpy done(m_form.get(), &TForm1::generateDone);
    m_form->Button4->click();
    QVERIFY(m_form->isGenerating());
    m_form->LabeledEdit_pass->setText(QStringLiteral("edited"));
    QVERIFY(done.wait(30000));
    QCOMPARE(done.first().first().value<GenerateReport>().status, GenerateStatus::Verified);
    QCOMPARE(java({"-cp", KEYTOOL_CHECK_JAR, "KeyToolCheck", m_form->LabeledEdit2->text(),
                   m_form->LabeledEdit3->text(), m_form->LabeledEdit1->text()}),
             QString::fromLatin1(QByteArray("s3cret!").toHex()));
}

// The real tool prints both keys, then dies on the cipher with a long stack trace: its first
// line, which says why, is what the pane shows, in the error colour.
void TestGenerate::passwordTooLongKeepsItsErrorInView()
{
    m_form->LabeledEdit_pass->setText(QString(60, QLatin1Char('x')));
    const GenerateReport report = generate("normal");
    QCOMPARE(report.status, GenerateStatus::PasswordTooLong);
    QVERIFY(statusText(report).contains(QLatin1String("53")));

    const QString text = toolOutput();
    QVERIFY2(text.startsWith(QLatin1String("privateKey:")), qPrintable(text));
    const QTextBlock top = m_form->Memo1->cursorForPosition(QPoint(2, 2)).block();
    QVERIFY2(top.text().contains(QLatin1String("IllegalBlockSizeException")),
             qPrintable(top.text()));
    const QTextBlock output = m_form->Memo1->document()->findBlockByNumber(1); // after the Java
    QCOMPARE_NE(top.begin().fragment().charFormat().foreground().color(),
                output.begin().fragment().charFormat().foreground().color());
    QCOMPARE(top.begin().fragment().charFormat().foreground().color(),
             StyleColours::sapphireKamri().colour(StyleColour::ErrorText));
}

void TestGenerate::pathMustNameAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("folder") << "folder";
#ifdef Q_OS_UNIX
    QTest::newRow("named pipe: Java would wait forever") << "pipe";
#endif
}

void TestGenerate::pathMustNameAFile()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("druid.jar"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
#ifdef Q_OS_UNIX
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    m_form->LabeledEdit_FielDir->setText(path);
    m_form->LabeledEdit1->setText(QStringLiteral("keep"));

    QSignalSpy done(m_form.get(), &TForm1::generateDone);
    m_form->Button4->click();
    QCOMPARE(done.size(), 1); // dealt with at the press: no child to wait for
    QCOMPARE(done.first().first().value<GenerateReport>().status, GenerateStatus::PathNotAFile);
    QVERIFY(!m_form->isGenerating());
    QVERIFY(m_form->findChildren<QProcess*>().isEmpty());
    QVERIFY(m_form->Memo1->toPlainText().contains(path));
    QCOMPARE(m_form->LabeledEdit1->text(), QStringLiteral("keep"));
    QCOMPARE(m_messages, QStringList());
}

void TestGenerate::configurationFollowsTheLatestSet()
{
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet3); // its controls are made on show
    auto* target = m_form->TabSheet3->findChild<QComboBox*>(QStringLiteral("ConfigTarget"));
    auto* text = m_form->TabSheet3->findChild<QPlainTextEdit*>(QStringLiteral("ConfigText"));
    QVERIFY(target && text);
    QCOMPARE(text->toPlainText(), QString()); // the hint

    QCOMPARE(generate("normal").status, GenerateStatus::Verified);
    const QString privateKey = m_form->LabeledEdit1->text();
    const QString publicKey = m_form->LabeledEdit2->text();
    const QString encrypted = m_form->LabeledEdit3->text();
    for (int i = 0; i < target->count(); ++i) {
        target->setCurrentIndex(i);
        const QString shown = text->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("config.decrypt.key=") + publicKey),
                 qPrintable(shown));
        QVERIFY2(shown.contains(encrypted), qPrintable(shown));
        // Not needed when the pool runs, so never shown.
        QVERIFY2(!shown.contains(privateKey), qPrintable(shown));
    }

    // A new run starts from the hint; one that does not give a verified set leaves it there,
    // though the fields keep the earlier values.
    QCOMPARE(generate("wrongcipher").status, GenerateStatus::VerificationFailed);
    QCOMPARE(text->toPlainText(), QString());
    QCOMPARE(m_form->LabeledEdit2->text(), publicKey);

    QCOMPARE(generate("normal").status, GenerateStatus::Verified);
    QVERIFY(m_form->LabeledEdit2->text() != publicKey);
    QVERIFY2(text->toPlainText().contains(m_form->LabeledEdit2->text()),
             qPrintable(text->toPlainText()));
    QVERIFY(text->toPlainText().contains(m_form->LabeledEdit3->text()));
}

void TestGenerate::pathWithSeparatorIsRefused()
{
    // "<folder>/a:b/druid.jar": Java would look in "<folder>/a" first, where another jar waits.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString separator(QDir::listSeparator());
    const QString jar =
        folder.filePath(QStringLiteral("a") + separator + QStringLiteral("b/druid.jar"));
    QVERIFY(QDir().mkpath(QFileInfo(jar).path()));
    QVERIFY(QFile::copy(QStringLiteral(KEYTOOL_DOUBLE_JAR), jar));
    QVERIFY(QFile::copy(QStringLiteral(KEYTOOL_DOUBLE_JAR), folder.filePath(QStringLiteral("a"))));
    m_form->LabeledEdit_FielDir->setText(jar);
    for (QLineEdit* field : {m_form->LabeledEdit1, m_form->LabeledEdit2, m_form->LabeledEdit3})
        field->setText(QStringLiteral("keep"));

    QSignalSpy done(m_form.get(), &TForm1::generateDone);
    m_form->Button4->click();
    QCOMPARE(done.size(), 1); // refused at the press: no child
    const GenerateReport report = done.first().first().value<GenerateReport>();
    QCOMPARE(report.status, GenerateStatus::PathHasSeparator);
    QVERIFY(m_form->findChildren<QProcess*>().isEmpty());
    QCOMPARE(m_form->StatusBar1->currentMessage(), statusText(report));
    QVERIFY(statusText(report).contains(separator));
    QCOMPARE(m_messages, QStringList{pathSeparatorMessage()});
    for (QLineEdit* field : {m_form->LabeledEdit1, m_form->LabeledEdit2, m_form->LabeledEdit3})
        QCOMPARE(field->text(), QStringLiteral("keep"));
    QCOMPARE(m_form->LabeledEdit_FielDir->text(), jar);
}

void TestGenerate::errorsShowAfterOutputAndAreNotScanned()
{
    m_form->LabeledEdit1->setText(QStringLiteral("keep"));
    const GenerateReport report = generate("stderr");
    QCOMPARE(report.status, GenerateStatus::ToolFailed);
    QCOMPARE(report.exitCode, 1);
    QCOMPARE(report.detail, QStringLiteral("privateKey:FROM_STDERR"));
    QCOMPARE(m_form->LabeledEdit1->text(), QStringLiteral("keep"));
    QCOMPARE(m_form->LabeledEdit2->text(), QString());
    QCOMPARE(m_form->LabeledEdit3->text(), QString());
    QCOMPARE(toolOutput(), QStringLiteral("plain output without values\nprivateKey:FROM_STDERR\n"
                                          "publicKey:FROM_STDERR\npassword:FROM_STDERR\n"
                                          "Error: something went wrong\n"));

    // A jar without the key tool: the launcher's own complaint reaches the pane and the status.
    m_form->LabeledEdit_FielDir->setText(QStringLiteral(KEYTOOL_CHECK_JAR));
    const GenerateReport noClass = generate("normal");
    QCOMPARE(noClass.status, GenerateStatus::ToolFailed);
    QVERIFY2(noClass.detail.contains(QStringLiteral("com.alibaba.druid.filter.config.ConfigTools")),
             qPrintable(noClass.detail));
    QVERIFY2(m_form->Memo1->toPlainText().contains(
                 QStringLiteral("com.alibaba.druid.filter.config.ConfigTools")),
             qPrintable(m_form->Memo1->toPlainText()));
    QCOMPARE(m_form->LabeledEdit1->text(), QStringLiteral("keep"));
    QCOMPARE(m_messages, QStringList());
}

void TestGenerate::unmarkedOutputKeepsFields()
{
    m_form->LabeledEdit1->setText(QStringLiteral("a"));
    m_form->LabeledEdit2->setText(QStringLiteral("b"));
    m_form->LabeledEdit3->setText(QStringLiteral("c"));
    const GenerateReport report = generate("nomarkers");
    QCOMPARE(report.status, GenerateStatus::ValueMissing);
    QCOMPARE(report.missing, (QStringList{"privateKey:", "publicKey:", "password:"}));
    QCOMPARE(toolOutput(), QStringLiteral("hello from the double\nsecond line\n"));
    QCOMPARE(m_form->LabeledEdit1->text(), QStringLiteral("a"));
    QCOMPARE(m_form->LabeledEdit2->text(), QStringLiteral("b"));
    QCOMPARE(m_form->LabeledEdit3->text(), QStringLiteral("c"));
}

void TestGenerate::emptyPathStopsBeforeAnything()
{
    m_form->LabeledEdit_FielDir->clear();
    m_form->Memo1->setPlainText(QStringLiteral("earlier output"));
    m_form->Button4->click();
    QCOMPARE(m_messages, QStringList{QString::fromUtf8("请先指定druid-xxxx.jar 文件路径")});
    QCOMPARE(m_form->Memo1->toPlainText(), QStringLiteral("earlier output"));
    QVERIFY(!m_form->isGenerating());
}

void TestGenerate::missingJavaSaysSo()
{
    // Nowhere the finder looks holds a Java.
    QTemporaryDir nowhere;
    QVERIFY(nowhere.isValid());
    JavaSearchRoots roots;
    roots.pathEntries = {nowhere.path()};
    roots.javaHomes = {nowhere.path()};
    roots.userHome = nowhere.path();
    roots.systemFolders = {nowhere.path()};
    m_form->findChild<KeyToolRun*>()->setJavaSearchRoots(roots);
    m_form->Memo1->setPlainText(QStringLiteral("earlier output"));
    m_form->LabeledEdit1->setText(QStringLiteral("keep"));
    const GenerateReport report = generate("normal");

    QCOMPARE(report.status, GenerateStatus::JavaNotFound);
    QCOMPARE(m_messages, QStringList{QStringLiteral("can not create process")});
    QCOMPARE(m_form->Memo1->toPlainText(), QString());
    QCOMPARE(m_form->LabeledEdit1->text(), QStringLiteral("keep"));
    // Where it looked, and what would help.
    const QString status = m_form->StatusBar1->currentMessage();
    for (const char* words : {"PATH", "JAVA_HOME", ".jdks", ".sdkman", "/usr/lib/jvm",
                              "sudo apt install default-jre-headless"})
        QVERIFY2(status.contains(QLatin1String(words)), qPrintable(status));
}

#ifdef Q_OS_UNIX
void TestGenerate::javaFoundOffThePathNamesItsHome_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("IntelliJ IDEA's JDK") << ".jdks/standin-17";
    QTest::newRow("SDKMAN's default, a link to one of its versions")
        << ".sdkman/candidates/java/current";
    QTest::newRow("JAVA_HOME") << "JAVA_HOME";
}

// Started from a desktop menu, PATH holds no java; the Java the user has is found where the
// tools that installed it keep it, runs the tool, and the pane names it.
void TestGenerate::javaFoundOffThePathNamesItsHome()
{
    QFETCH(QString, place);
    const QString realJava = QStandardPaths::findExecutable(QStringLiteral("java"));
    const JavaRelease realRelease = javaRelease(realJava);
    QVERIFY2(realRelease.feature >= 9, qPrintable(realJava));
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString userHome = root.filePath(QStringLiteral("home"));
    const QString noJava = root.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(noJava));

    // A stand-in Java home: its launcher hands everything to the real one, and its release
    // file tells which Java it is.
    const bool viaSdkman = place.endsWith(QLatin1String("/current"));
    const bool viaJavaHome = place == QLatin1String("JAVA_HOME");
    const QString home =
        viaJavaHome ? root.filePath(QStringLiteral("jdk")) : userHome + '/' + place;
    const QString installed =
        viaSdkman ? userHome + QStringLiteral("/.sdkman/candidates/java/17-standin") : home;
    QVERIFY(QDir().mkpath(installed + QStringLiteral("/bin")));
    if (viaSdkman)
        QVERIFY(QFile::link(installed, home));
    QFile launcher(installed + QStringLiteral("/bin/java"));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write("#!/bin/sh\nexec '" + QFile::encodeName(realJava) + "' \"$@\"\n");
    launcher.close();
    QVERIFY(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile release(installed + QStringLiteral("/release"));
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.write("IMPLEMENTOR=\"Stand-in Vendor\"\nJAVA_VERSION=\"" +
                  realRelease.version.toUtf8() + "\"\n");
    release.close();

    const QList<QByteArray> variables{"PATH", "HOME", "JAVA_HOME", "JDK_HOME"};
    QList<QByteArray> saved;
    for (const QByteArray& name : variables)
        saved.append(qgetenv(name.constData()));
    const auto putBack = [&] {
        for (qsizetype i = 0; i < variables.size(); ++i) {
            if (saved[i].isNull())
                qunsetenv(variables[i].constData());
            else
                qputenv(variables[i].constData(), saved[i]);
        }
    };
    const auto restore = qScopeGuard(putBack);
    qputenv("PATH", QFile::encodeName(noJava));
    qputenv("HOME", QFile::encodeName(userHome));
    qunsetenv("JDK_HOME");
    if (viaJavaHome)
        qputenv("JAVA_HOME", QFile::encodeName(home));
    else
        qunsetenv("JAVA_HOME");

    m_form->LabeledEdit_pass->setText(QStringLiteral("s3cret!"));
    QCOMPARE(generate("normal").status, GenerateStatus::Verified);
    putBack(); // the check runs the java on PATH
    QCOMPARE(java({"-cp", KEYTOOL_CHECK_JAR, "KeyToolCheck", m_form->LabeledEdit2->text(),
                   m_form->LabeledEdit3->text(), m_form->LabeledEdit1->text()}),
             QString::fromLatin1(QByteArray("s3cret!").toHex()));
    // The home as it was found, SDKMAN's link not followed; the values read past that line.
    const QString pane = m_form->Memo1->toPlainText();
    QCOMPARE(pane.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Java %1（Stand-in Vendor）%2").arg(realRelease.version, home));
    QVERIFY2(toolOutput().startsWith(QLatin1String("privateKey:")), qPrintable(pane));
}
#endif

void TestGenerate::pressDuringRunStartsAfresh()
{
    qputenv("KESTRUNE_DOUBLE_MODE", "forever");
    QSignalSpy done(m_form.get(), &TForm1::generateDone);
    m_form->Button4->click();
    // The status bar counts the seconds from the press. A loaded machine may skip a second
    // between two looks, so the count is only required to move on.
    QCOMPARE(m_form->StatusBar1->currentMessage(), runningStatusText(0));
    const auto secondsShown = [this] {
        const QString message = m_form->StatusBar1->currentMessage();
        for (int seconds = 0; seconds <= 600; ++seconds) {
            if (message == runningStatusText(seconds))
                return seconds;
        }
        return -1;
    };
    QTRY_COMPARE_WITH_TIMEOUT(toolOutput(), QStringLiteral("started\n"), 20000);
    QVERIFY(m_form->isGenerating());
    // Busy, yet usable: the window shows it, the fields keep their text cursor.
    QCOMPARE(m_form->cursor().shape(), Qt::BusyCursor);
    QCOMPARE(m_form->LabeledEdit_pass->cursor().shape(), Qt::IBeamCursor);
    QVERIFY2(secondsShown() >= 0, qPrintable(m_form->StatusBar1->currentMessage()));
    QTRY_VERIFY_WITH_TIMEOUT(secondsShown() >= 1, 5000);

    // The second press drops the first run entirely; only its own values arrive.
    QCOMPARE(generate("split").status, GenerateStatus::Verified);
    QCOMPARE(done.size(), 1);
    QVERIFY(!m_form->Memo1->toPlainText().contains(QStringLiteral("started")));
    QVERIFY(!m_form->isGenerating());
    QCOMPARE(m_form->cursor().shape(), Qt::ArrowCursor);
}

void TestGenerate::outputGoesToTheEndWhateverTheCursor()
{
    qputenv("KESTRUNE_DOUBLE_MODE", "split");
    m_form->Button4->click();
    QTRY_VERIFY_WITH_TIMEOUT(toolOutput().startsWith(QStringLiteral("privateKey:")), 20000);

    // The user puts the cursor at the start of the output and selects a word while more of it
    // still arrives.
    const int start = m_form->Memo1->document()->findBlockByNumber(1).position();
    QTextCursor cursor = m_form->Memo1->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + 7, QTextCursor::KeepAnchor);
    m_form->Memo1->setTextCursor(cursor);

    QSignalSpy done(m_form.get(), &TForm1::generateDone);
    QVERIFY(done.wait(20000));
    QCOMPARE(done.first().first().value<GenerateReport>().status, GenerateStatus::Verified);
    QVERIFY(toolOutput().startsWith(QStringLiteral("privateKey:MIIB")));
    QCOMPARE(m_form->Memo1->textCursor().selectedText(), QStringLiteral("private"));
    // The tool's output is not the user's edit: there is nothing to undo.
    QVERIFY(!m_form->Memo1->document()->isUndoAvailable());
}

void TestGenerate::closingTheWindowStopsTheTool()
{
    qputenv("KESTRUNE_DOUBLE_MODE", "forever");
    m_form->Button4->click();
    QTRY_COMPARE_WITH_TIMEOUT(toolOutput(), QStringLiteral("started\n"), 20000);
    QProcess* child = m_form->findChild<QProcess*>();
    QVERIFY(child);
    const qint64 pid = child->processId();
    QVERIFY(pid > 0);

    m_form->close();
    QVERIFY(!m_form->isGenerating());
#ifdef Q_OS_UNIX
    QCOMPARE(::kill(pid_t(pid), 0), -1);
#endif
}

// The JVM started ahead of a press goes with the window too, as soon as it closes, although the
// program may run on a while; and none is started for the jar afterwards.
void TestGenerate::closingTheWindowEndsTheJvmInReserve_data()
{
    QTest::addColumn<bool>("waiting");
    QTest::newRow("a JVM waiting") << true;
    QTest::newRow("typing just paused") << false;
}

void TestGenerate::closingTheWindowEndsTheJvmInReserve()
{
    QFETCH(bool, waiting);
    auto* run = m_form->findChild<KeyToolRun*>();
    QVERIFY(run);
    qint64 pid = 0;
    if (waiting) {
        QTRY_VERIFY_WITH_TIMEOUT(run->reserve().isWaiting(), 20000);
        pid = run->reserve().processId();
        QVERIFY(pid > 0);
    } else {
        // The jar named again: a JVM for it is due once typing has paused.
        m_form->LabeledEdit_FielDir->clear();
        m_form->LabeledEdit_FielDir->setText(QStringLiteral(KEYTOOL_DOUBLE_JAR));
        QVERIFY(!run->reserve().isWaiting());
    }

    m_form->close();
    QVERIFY(!run->reserve().isWaiting());
#ifdef Q_OS_UNIX
    if (pid > 0)
        QTRY_VERIFY(::kill(pid_t(pid), 0) == -1 && errno == ESRCH);
#endif
    QTest::qWait(int(3 * GenerateCommand::PrepareDelay.count()));
    QVERIFY(!run->reserve().isWaiting());
    QVERIFY(!m_form->isVisible());
}

#ifdef Q_OS_UNIX
void TestGenerate::floodIsStoppedAtTheOutputLimit_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("lines") << "flood";
    QTest::newRow("errors") << "flood-stderr";
}

// A tool gone wild is stopped once it has written more than any key tool would, and the
// window keeps what it had.
void TestGenerate::floodIsStoppedAtTheOutputLimit()
{
    QFETCH(QString, mode);
    const qint64 bytes = CapturedRun::DefaultOutputLimit + 8 * 1024 * 1024;
    JavaOnPath java({QStringLiteral(CAPTURE_CHILD), mode, QString::number(bytes)});
    QVERIFY(java.isValid());
    java.putOnPath(JavaOnPath::Place::Alone);
    m_form->LabeledEdit1->setText(QStringLiteral("keep"));
    const GenerateReport report = generate("normal", 120000);
    java.takeOffPath();

    QCOMPARE(report.status, GenerateStatus::OutputTooLarge);
    QCOMPARE(report.outputLimit, CapturedRun::DefaultOutputLimit);
    QCOMPARE(m_form->LabeledEdit1->text(), QStringLiteral("keep"));
    QVERIFY(m_form->Memo1->toPlainText().contains(statusText(report)));
    QVERIFY(m_form->Memo1->document()->characterCount() <= CapturedRun::DefaultOutputLimit + 4096);
    QVERIFY(!m_form->isGenerating());
}
#endif

QTEST_MAIN(TestGenerate)
#include "tst_generate.moc"
