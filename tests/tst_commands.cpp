#include "ConfigPage.h"
#include "PlainMessage.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

// Receives the update page instead of a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// The window's commands besides Generate: browse, copy, update, exit.
class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyButtons_data();
    void copyButtons();
    void configurationCopiesLikeTheFields();
    void browsePicksAJar();
    void browseCancelledChangesNothing();
    void updateOpensTheMakersPage();
    void exitDuringARunLeavesNoChild();

private:
    std::unique_ptr<TForm1> m_form;
    QStringList m_messages;
};

void TestCommands::init()
{
    m_messages.clear();
    PlainMessage::setObserver([this](const QString& text) {
        // What the clipboard holds while the box is up is what the user will paste.
        m_messages.append(text + QLatin1Char('|') + QGuiApplication::clipboard()->text());
    });
    m_form = std::make_unique<TForm1>();
    m_form->showCentred();
}

void TestCommands::cleanup()
{
    m_form.reset();
    PlainMessage::setObserver({});
}

void TestCommands::copyButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("private key") << "Button7"
                                 << "LabeledEdit1"
                                 << "MIIBVQIBADANBgkqhkiG9w0BAQEFAASCAT8wggE7";
    QTest::newRow("public key") << "Button5"
                                << "LabeledEdit2"
                                << "MFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBA";
    QTest::newRow("encrypted password") << "Button6"
                                        << "LabeledEdit3"
                                        << " Ab+/= ";
    QTest::newRow("empty field") << "Button6"
                                 << "LabeledEdit3"
                                 << "";
}

void TestCommands::copyButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, value);

    // Every field holds something different, so a button copying the wrong row shows.
    m_form->LabeledEdit1->setText(QStringLiteral("one"));
    m_form->LabeledEdit2->setText(QStringLiteral("two"));
    m_form->LabeledEdit3->setText(QStringLiteral("three"));
    m_form->findChild<QLineEdit*>(field)->setText(value);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    m_form->findChild<QPushButton*>(button)->click();

    QCOMPARE(m_messages, QStringList{QStringLiteral("复制成功|") + value});
    QCOMPARE(QGuiApplication::clipboard()->text(), value);
    QCOMPARE(m_form->findChild<QLineEdit*>(field)->selectedText(), value);
}

void TestCommands::configurationCopiesLikeTheFields()
{
    m_form->TabSheet3->showValues(QStringLiteral("PUBLIC+/="), QStringLiteral("PASSWORD+/="));
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet3);
    const QString text =
        m_form->findChild<QPlainTextEdit*>(QStringLiteral("ConfigText"))->toPlainText();
    QVERIFY(text.contains(QStringLiteral("PUBLIC+/=")));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    m_form->findChild<QPushButton*>(QStringLiteral("ConfigCopy"))->click();

    QCOMPARE(m_messages, QStringList{QStringLiteral("复制成功|") + text});
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void TestCommands::browsePicksAJar()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("my jars")));
    const QString jar = folder.filePath(QStringLiteral("my jars/druid 1.2.8.jar"));
    QFile file(jar);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QStringList filters;
    QTimer::singleShot(0, this, [&] {
        QFileDialog* dialog = m_form->OpenDialog1;
        QTRY_VERIFY(dialog->isVisible());
        filters = dialog->nameFilters();
        dialog->selectFile(jar);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    m_form->Button3->click();

    QCOMPARE(filters, QStringList{QStringLiteral("jar(*.jar)")});
    QCOMPARE(m_form->LabeledEdit_FielDir->text(), QDir::toNativeSeparators(jar));
}

void TestCommands::browseCancelledChangesNothing()
{
    m_form->LabeledEdit_FielDir->setText(QStringLiteral("/keep/this.jar"));
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(m_form->OpenDialog1->isVisible());
        m_form->OpenDialog1->reject();
    });
    m_form->Button3->click();
    QCOMPARE(m_form->LabeledEdit_FielDir->text(), QStringLiteral("/keep/this.jar"));
}

void TestCommands::updateOpensTheMakersPage()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    m_form->Button2->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first().toString(),
             QStringLiteral("http://www.vornell.com/?v=Vornell" KESTRUNE_PROJECT_VERSION));
    QCOMPARE(m_messages, QStringList()); // nothing is said either way
}

void TestCommands::exitDuringARunLeavesNoChild()
{
    qputenv("KESTRUNE_DOUBLE_MODE", "forever");
    m_form->LabeledEdit_FielDir->setText(QStringLiteral(KEYTOOL_DOUBLE_JAR));
    m_form->Button4->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_form->Memo1->toPlainText(), QStringLiteral("started\n"), 20000);
    qunsetenv("KESTRUNE_DOUBLE_MODE");
    QProcess* child = m_form->findChild<QProcess*>();
    QVERIFY(child);
    const qint64 pid = child->processId();

    m_form->Button1->click();
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->isGenerating());
#ifdef Q_OS_UNIX
    QCOMPARE(::kill(pid_t(pid), 0), -1);
#else
    Q_UNUSED(pid);
#endif
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
