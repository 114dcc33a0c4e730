#include "ConfigPage.h"
#include "PlainMessage.h"
#include "Unit1.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

Q_DECLARE_METATYPE(RunOutcome)

// The Generate command driven through the main window against the key tool double in a
// real JVM.
class TestGenerate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fillsGenuineValues();
    void configurationFollowsTheLatestSet();
    void argumentsReachTheToolExactly_data();
    void argumentsReachTheToolExactly();
    void outputEdgeCasesKeepValuesWhole_data();
    void outputEdgeCasesKeepValuesWhole();
    void errorsShowAfterOutputAndAreNotScanned();
    void unmarkedOutputKeepsFields();
    void emptyPathStopsBeforeAnything();
    void missingJavaSaysSo();
    void pressDuringRunStartsAfresh();
    void outputGoesToTheEndWhateverTheCursor();
    void closingTheWindowStopsTheTool();

private:
    // Presses Generate with the given mode of the double and waits until it is dealt with.
    RunOutcome generate(const QByteArray& mode, int timeout = 30000);
    QString java(const QStringList& arguments);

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
}

RunOutcome TestGenerate::generate(const QByteArray& mode, int timeout)
{
    qputenv("KESTRUNE_DOUBLE_MODE", mode);
    QSignalSpy done(m_form.get(), &TForm1::generateDone);
    m_form->Button4->click();
    if (!done.wait(timeout))
        return RunOutcome::PipeFailed; // never a valid answer for these tests
    return done.first().first().value<RunOutcome>();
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
    QCOMPARE(generate("normal"), RunOutcome::Finished);
    QCOMPARE(m_messages, QStringList());

    const QString privateKey = m_form->LabeledEdit1->text();
    const QString publicKey = m_form->LabeledEdit2->text();
    const QString encrypted = m_form->LabeledEdit3->text();
    QVERIFY(privateKey.size() > 300);
    QCOMPARE(m_form->Memo1->toPlainText(),
             QStringLiteral("privateKey:%1\npublicKey:%2\npassword:%3\n")
                 .arg(privateKey, publicKey, encrypted));
    // The values are the real pair and cipher: decrypting gives back the password.
    QCOMPARE(java({"-cp", KEYTOOL_CHECK_JAR, "KeyToolCheck", publicKey, encrypted, privateKey}),
             QString::fromLatin1(QByteArray("s3cret!").toHex()));
}

void TestGenerate::configurationFollowsTheLatestSet()
{
    auto* target = m_form->TabSheet3->findChild<QComboBox*>(QStringLiteral("ConfigTarget"));
    auto* text = m_form->TabSheet3->findChild<QPlainTextEdit*>(QStringLiteral("ConfigText"));
    QVERIFY(target && text);
    QCOMPARE(text->toPlainText(), QString()); // the hint

    QCOMPARE(generate("normal"), RunOutcome::Finished);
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

    // A new run starts from the hint; one that does not give all three values leaves it there,
    // though the fields keep the earlier values.
    QCOMPARE(generate("nomarkers"), RunOutcome::Finished);
    QCOMPARE(text->toPlainText(), QString());
    QCOMPARE(m_form->LabeledEdit2->text(), publicKey);

    QCOMPARE(generate("normal"), RunOutcome::Finished);
    QVERIFY(m_form->LabeledEdit2->text() != publicKey);
    QVERIFY2(text->toPlainText().contains(m_form->LabeledEdit2->text()),
             qPrintable(text->toPlainText()));
    QVERIFY(text->toPlainText().contains(m_form->LabeledEdit3->text()));
}

void TestGenerate::argumentsReachTheToolExactly_data()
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
    QTest::newRow("empty password: no argument") << "" << QStringList{};
}

void TestGenerate::argumentsReachTheToolExactly()
{
    QFETCH(QString, password);
    QFETCH(QStringList, expected);
    m_form->LabeledEdit_pass->setText(password);
    QCOMPARE(generate("args"), RunOutcome::Finished);

    QStringList expectedLines;
    for (qsizetype i = 0; i < expected.size(); ++i)
        expectedLines.append(QStringLiteral("arg:%1:%2")
                                 .arg(i)
                                 .arg(QString::fromLatin1(expected.at(i).toUtf8().toHex())));
    expectedLines.append(QStringLiteral("argc:%1").arg(expected.size()));
    QCOMPARE(m_form->Memo1->toPlainText(),
             expectedLines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TestGenerate::outputEdgeCasesKeepValuesWhole_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("privateKey");
    QTest::addColumn<QString>("publicKey");
    QTest::addColumn<QString>("password");

    QString longValue;
    for (int i = 0; i < 12000 - 6; ++i)
        longValue += QLatin1Char(char('A' + i % 26));
    longValue += QStringLiteral("ENDEND");
    QTest::newRow("value written in two pieces")
        << QByteArray("split")
        << QStringLiteral("MIIBVQIBADANBgkqhkiG9w0BAQEFAASCAT8wggE7AgEAAkEA").repeated(4) << "PUB"
        << "PW";
    QTest::newRow("line over 10,000 characters") << QByteArray("long") << longValue << "P"
                                                 << "Q";
    QTest::newRow("character split between reads") << QByteArray("nonascii") << "old1"
                                                   << "old2" << QString::fromUtf8("密码测试");
    QTest::newRow("CR LF split between reads") << QByteArray("crlf") << "K1"
                                               << "K2"
                                               << "K3";
}

void TestGenerate::outputEdgeCasesKeepValuesWhole()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, privateKey);
    QFETCH(QString, publicKey);
    QFETCH(QString, password);
    m_form->LabeledEdit1->setText(QStringLiteral("old1"));
    m_form->LabeledEdit2->setText(QStringLiteral("old2"));
    QCOMPARE(generate(mode), RunOutcome::Finished);
    QCOMPARE(m_form->LabeledEdit1->text(), privateKey);
    QCOMPARE(m_form->LabeledEdit2->text(), publicKey);
    QCOMPARE(m_form->LabeledEdit3->text(), password);
}

void TestGenerate::errorsShowAfterOutputAndAreNotScanned()
{
    m_form->LabeledEdit1->setText(QStringLiteral("keep"));
    QCOMPARE(generate("stderr"), RunOutcome::Finished);
    QCOMPARE(m_form->LabeledEdit1->text(), QStringLiteral("keep"));
    QCOMPARE(m_form->LabeledEdit2->text(), QString());
    QCOMPARE(m_form->LabeledEdit3->text(), QString());
    QCOMPARE(m_form->Memo1->toPlainText(),
             QStringLiteral("plain output without values\nprivateKey:FROM_STDERR\n"
                            "publicKey:FROM_STDERR\npassword:FROM_STDERR\n"
                            "Error: something went wrong\n"));

    // A jar without the key tool: the launcher's own complaint reaches the pane.
    QTemporaryDir folder;
    m_form->LabeledEdit_FielDir->setText(folder.filePath(QStringLiteral("no such.jar")));
    QCOMPARE(generate("normal"), RunOutcome::Finished);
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
    QCOMPARE(generate("nomarkers"), RunOutcome::Finished);
    QCOMPARE(m_form->Memo1->toPlainText(), QStringLiteral("hello from the double\nsecond line\n"));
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
    QTemporaryDir emptyFolder;
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", emptyFolder.path().toLocal8Bit());
    m_form->Memo1->setPlainText(QStringLiteral("earlier output"));
    m_form->LabeledEdit1->setText(QStringLiteral("keep"));
    const RunOutcome outcome = generate("normal");
    qputenv("PATH", savedPath);

    QCOMPARE(outcome, RunOutcome::ProcessFailed);
    QCOMPARE(m_messages, QStringList{QStringLiteral("can not create process")});
    QCOMPARE(m_form->Memo1->toPlainText(), QString());
    QCOMPARE(m_form->LabeledEdit1->text(), QStringLiteral("keep"));
}

void TestGenerate::pressDuringRunStartsAfresh()
{
    qputenv("KESTRUNE_DOUBLE_MODE", "forever");
    QSignalSpy done(m_form.get(), &TForm1::generateDone);
    m_form->Button4->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_form->Memo1->toPlainText(), QStringLiteral("started\n"), 20000);
    QVERIFY(m_form->isGenerating());
    // Busy, yet usable: the window shows it, the fields keep their text cursor.
    QCOMPARE(m_form->cursor().shape(), Qt::BusyCursor);
    QCOMPARE(m_form->LabeledEdit_pass->cursor().shape(), Qt::IBeamCursor);

    // The second press drops the first run entirely; only its own values arrive.
    QCOMPARE(generate("split"), RunOutcome::Finished);
    QCOMPARE(done.size(), 1);
    QCOMPARE(m_form->LabeledEdit2->text(), QStringLiteral("PUB"));
    QVERIFY(!m_form->Memo1->toPlainText().contains(QStringLiteral("started")));
    QVERIFY(!m_form->isGenerating());
    QCOMPARE(m_form->cursor().shape(), Qt::ArrowCursor);
}

void TestGenerate::outputGoesToTheEndWhateverTheCursor()
{
    qputenv("KESTRUNE_DOUBLE_MODE", "split");
    m_form->Button4->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Memo1->toPlainText().startsWith(QStringLiteral("privateKey:")),
                             20000);

    // The user puts the cursor at the start and selects a word while output still arrives.
    QTextCursor cursor = m_form->Memo1->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    m_form->Memo1->setTextCursor(cursor);

    QSignalSpy done(m_form.get(), &TForm1::generateDone);
    QVERIFY(done.wait(20000));
    QVERIFY(m_form->Memo1->toPlainText().startsWith(QStringLiteral("privateKey:MIIB")));
    QCOMPARE(m_form->LabeledEdit3->text(), QStringLiteral("PW"));
    QCOMPARE(m_form->Memo1->textCursor().selectedText(), QStringLiteral("private"));
    // The tool's output is not the user's edit: there is nothing to undo.
    QVERIFY(!m_form->Memo1->document()->isUndoAvailable());
}

void TestGenerate::closingTheWindowStopsTheTool()
{
    qputenv("KESTRUNE_DOUBLE_MODE", "forever");
    m_form->Button4->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_form->Memo1->toPlainText(), QStringLiteral("started\n"), 20000);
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

QTEST_MAIN(TestGenerate)
#include "tst_generate.moc"
