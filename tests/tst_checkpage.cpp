#include "AlteredPrivateKey.h"
#include "CheckPage.h"
#include "ConfigPage.h"
#include "GenerateReport.h"
#include "PasswordEncryption.h"
#include "Unit1.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(KESTRUNE_FIXTURES "/") + name;
}

QString privateKeyOf(const QString& keySet)
{
    QFile set(fixture(keySet));
    if (!set.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : set.readAll().split('\n')) {
        if (line.startsWith("privateKey:"))
            return QString::fromLatin1(line.mid(11)).trimmed();
    }
    return {};
}

const QStringList VerdictWords{QStringLiteral("可以解密"), QStringLiteral("无法解密"),
                               QStringLiteral("占位符，无法检查")};

} // namespace

class TestCheckPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageIsMadeWhenFirstOpened();
    void controlsAreNamedAndVisitedTopToBottom();
    void checkPageFollowsConfigPageInTabOrder_data();
    void checkPageFollowsConfigPageInTabOrder();
    void verdictComesFirstAndNowhereElse_data();
    void verdictComesFirstAndNowhereElse();
    void decryptedPasswordIsMaskedAndCompared();
    void droppedFileIsRead();
    void largeFileIsRefused();
    void enterEncrypts();
    void refusedKeyGivesNoResult();
    void keyWithHalvesThatDisagreeGivesNoResult();
    void nonAsciiStatusFitsTheStatusBar();

private:
    CheckPage* openPage();
    template <typename T> T* control(const char* name)
    {
        return m_form->TabSheet4->findChild<T*>(QString::fromLatin1(name));
    }
    std::unique_ptr<TForm1> m_form;
};

void TestCheckPage::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestCheckPage::cleanup()
{
    m_form.reset();
}

CheckPage* TestCheckPage::openPage()
{
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet4);
    return m_form->TabSheet4;
}

void TestCheckPage::pageIsMadeWhenFirstOpened()
{
    QCOMPARE(m_form->PageControl1->indexOf(m_form->TabSheet4), 2);
    QVERIFY(m_form->TabSheet4->findChildren<QWidget*>().isEmpty());
    openPage();
    auto* group = control<QGroupBox>("CheckGroupBox");
    QVERIFY(group);
    QCOMPARE(group->geometry(), m_form->TabSheet4->rect()); // laid out before it is painted
    // Everything inside the page, nothing cut off at its bottom.
    for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(group->rect().contains(child->geometry()), qPrintable(child->objectName()));
        QVERIFY2(child->isVisible(), qPrintable(child->objectName()));
    }
    // Made once.
    auto* config = control<QPlainTextEdit>("CheckConfig");
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet1);
    openPage();
    QCOMPARE(m_form->TabSheet4->findChildren<QPlainTextEdit*>(), QList<QPlainTextEdit*>{config});
}

void TestCheckPage::controlsAreNamedAndVisitedTopToBottom()
{
    const QList<QWidget*> stops = openPage()->tabStops();
    QStringList names;
    int lastTop = -1;
    for (QWidget* stop : stops) {
        QVERIFY2(!stop->accessibleName().isEmpty(), qPrintable(stop->objectName()));
        names.append(stop->accessibleName());
        // Top to bottom, left to right within a row.
        const int top = stop->mapTo(m_form.get(), QPoint()).y();
        QVERIFY2(top + 5 >= lastTop, qPrintable(stop->objectName()));
        lastTop = top;
    }
    QCOMPARE(names, (QStringList{"待检查的配置", "打开文件", "预期密码", "解密后的密码", "检查结果",
                                 "已有私钥", "新密码", "加密", "加密后的新密码",
                                 "复制 加密后的新密码", "对应公钥", "复制 对应公钥"}));
    // Captions name their fields.
    for (const char* name : {"CheckConfig", "CheckExpected", "CheckPrivateKey", "CheckNewPassword",
                             "CheckEncrypted", "CheckPublicKey"}) {
        QWidget* field = control<QWidget>(name);
        QLabel* caption = control<QLabel>((QByteArray(name) + "Label").constData());
        QVERIFY(field && caption);
        QCOMPARE(caption->buddy(), field);
        QCOMPARE(caption->text(), field->accessibleName());
    }
    // The focus chain visits them in that order.
    QWidget* widget = stops.first();
    for (qsizetype i = 1; i < stops.size(); ++i) {
        do
            widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus || !stops.contains(widget));
        QCOMPARE(widget, stops[i]);
    }
}

void TestCheckPage::checkPageFollowsConfigPageInTabOrder_data()
{
    QTest::addColumn<bool>("checkPageFirst");
    QTest::newRow("configuration page opened first") << false;
    QTest::newRow("check page opened first") << true;
}

void TestCheckPage::checkPageFollowsConfigPageInTabOrder()
{
    QFETCH(bool, checkPageFirst);
    if (checkPageFirst)
        openPage();
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet3);
    openPage();
    QStringList walked;
    QWidget* widget = m_form->Button7;
    do {
        const QString name = widget->objectName();
        if ((name == QLatin1String("ConfigCopy") || name == QLatin1String("CheckConfig") ||
             name == QLatin1String("CheckCopyPublicKey")) &&
            !walked.contains(name))
            walked.append(name);
        widget = widget->nextInFocusChain();
    } while (widget != m_form->Button7);
    QCOMPARE(walked, (QStringList{"ConfigCopy", "CheckConfig", "CheckCopyPublicKey"}));
}

void TestCheckPage::verdictComesFirstAndNowhereElse_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("decrypts") << "unquoted-decrypt-switch.yml"
                              << "可以解密";
    QTest::newRow("does not") << "other-key.properties"
                              << "无法解密";
    QTest::newRow("placeholder") << "placeholder.yml"
                                 << "占位符，无法检查";
}

void TestCheckPage::verdictComesFirstAndNowhereElse()
{
    QFETCH(QString, file);
    QFETCH(QString, verdict);
    openPage()->openFile(fixture(QStringLiteral("check/") + file));
    auto* findings = control<QListWidget>("CheckFindings");
    QVERIFY(findings->count() >= 2);
    QVERIFY2(findings->item(0)->text().startsWith(verdict), qPrintable(findings->item(0)->text()));

    // Everything else the page shows or tells a screen reader.
    QStringList others;
    for (int i = 1; i < findings->count(); ++i)
        others.append(findings->item(i)->text());
    for (QWidget* widget : m_form->TabSheet4->findChildren<QWidget*>()) {
        others << widget->accessibleName() << widget->toolTip();
        if (auto* label = qobject_cast<QLabel*>(widget))
            others << label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            others << edit->text() << edit->placeholderText();
        if (auto* button = qobject_cast<QPushButton*>(widget))
            others << button->text();
        if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
            others << text->placeholderText();
        for (QAction* action : widget->actions())
            others << action->text() << action->toolTip();
    }
    for (const QString& text : others) {
        for (const QString& word : VerdictWords)
            QVERIFY2(!text.contains(word), qPrintable(text));
    }
}

void TestCheckPage::decryptedPasswordIsMaskedAndCompared()
{
    openPage()->openFile(fixture(QStringLiteral("check/props-block.xml")));
    auto* decrypted = control<QLineEdit>("CheckDecrypted");
    auto* findings = control<QListWidget>("CheckFindings");
    QCOMPARE(findings->item(0)->text(), QStringLiteral("可以解密"));
    QCOMPARE(decrypted->text(), QStringLiteral("Kestrune-check-1"));
    QCOMPARE(decrypted->echoMode(), QLineEdit::Password);
    QVERIFY(decrypted->isReadOnly());
    QAction* toggle = decrypted->findChild<QAction*>(QStringLiteral("CheckDecryptedVisibility"));
    QVERIFY(toggle);
    toggle->trigger();
    QCOMPARE(decrypted->echoMode(), QLineEdit::Normal);

    auto* expected = control<QLineEdit>("CheckExpected");
    QCOMPARE(expected->echoMode(), QLineEdit::Password);
    QTest::keyClicks(expected, QStringLiteral("Kestrune-check-1"));
    QCOMPARE(findings->item(1)->text(), QStringLiteral("与所填密码一致"));
    QTest::keyClick(expected, Qt::Key_Backspace);
    QCOMPARE(findings->item(1)->text(), QStringLiteral("与所填密码不一致"));

    // A text that does not decrypt leaves nothing behind in the field.
    control<QPlainTextEdit>("CheckConfig")->setPlainText(QStringLiteral("password=abc\n"));
    QVERIFY(decrypted->text().isEmpty());
}

void TestCheckPage::droppedFileIsRead()
{
    openPage();
    auto* config = control<QPlainTextEdit>("CheckConfig");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fixture(QStringLiteral("check/default-key.properties")))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(config->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(config->viewport(), &drop);
    QVERIFY(config->toPlainText().startsWith(QStringLiteral("filters=stat,config")));
    QVERIFY(!config->toPlainText().contains(QStringLiteral("file:")));
    QVERIFY(control<QListWidget>("CheckFindings")
                ->item(0)
                ->text()
                .startsWith(QStringLiteral("无法解密")));
}

void TestCheckPage::largeFileIsRefused()
{
    // On its own: in the window the message would wait for a click.
    auto page = std::make_unique<CheckPage>();
    page->resize(474, 365);
    page->show();
    auto* config = page->findChild<QPlainTextEdit*>(QStringLiteral("CheckConfig"));
    QVERIFY(config);
    config->setPlainText(QStringLiteral("kept=1"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("application.yml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2 * 1024 * 1024, '#'));
    file.close();
    QSignalSpy failed(page.get(), &CheckPage::failed);
    page->openFile(path);
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().first().toString().contains(QStringLiteral("1 MiB")));
    QCOMPARE(config->toPlainText(), QStringLiteral("kept=1"));
}

void TestCheckPage::enterEncrypts()
{
    openPage();
    const QString privateKey = privateKeyOf(QStringLiteral("keyset-512-b.txt"));
    auto* key = control<QLineEdit>("CheckPrivateKey");
    auto* password = control<QLineEdit>("CheckNewPassword");
    auto* encrypted = control<QLineEdit>("CheckEncrypted");
    auto* publicKey = control<QLineEdit>("CheckPublicKey");
    auto* copy = control<QPushButton>("CheckCopyEncrypted");
    QCOMPARE(key->echoMode(), QLineEdit::Password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(!copy->isEnabled());

    key->setText(privateKey + QLatin1Char('\n'));
    password->setText(QStringLiteral("新密码-2026"));
    QSignalSpy status(m_form->TabSheet4, &CheckPage::statusChanged);
    QTest::keyClick(password, Qt::Key_Return);
    const PasswordEncryption expected =
        encryptWithPrivateKey(privateKey, QStringLiteral("新密码-2026"));
    QCOMPARE(expected.outcome, PasswordEncryption::Outcome::Encrypted);
    QCOMPARE(encrypted->text(), expected.encryptedPassword);
    QCOMPARE(publicKey->text(), expected.publicKey);
    QVERIFY(copy->isEnabled());
    QCOMPARE(status.size(), 1);
    QCOMPARE(m_form->StatusBar1->currentMessage(), encryptionStatusText(expected));

    // A changed password makes the result stale: it goes.
    QTest::keyClick(password, Qt::Key_Backspace);
    QVERIFY(encrypted->text().isEmpty());
    QVERIFY(!copy->isEnabled());
}

void TestCheckPage::refusedKeyGivesNoResult()
{
    openPage();
    control<QLineEdit>("CheckPrivateKey")
        ->setText(privateKeyOf(QStringLiteral("keyset-512-a.txt")));
    control<QLineEdit>("CheckNewPassword")->setText(QString(54, QLatin1Char('p')));
    control<QPushButton>("CheckEncrypt")->click();
    QVERIFY(control<QLineEdit>("CheckEncrypted")->text().isEmpty());
    QVERIFY(!control<QPushButton>("CheckCopyPublicKey")->isEnabled());
    QVERIFY2(m_form->StatusBar1->currentMessage().contains(QStringLiteral("53 字节")),
             qPrintable(m_form->StatusBar1->currentMessage()));
}

// A key whose private half does not belong to its public half: the encryption does not
// check out, so nothing is shown or offered for copying, and the status says it failed.
void TestCheckPage::keyWithHalvesThatDisagreeGivesNoResult()
{
    openPage();
    const QString privateKey = privateKeyOf(QStringLiteral("keyset-512-b.txt"));
    const QString password = QStringLiteral("新密码-2026");
    const PasswordEncryption made = encryptWithPrivateKey(privateKey, password);
    QCOMPARE(made.outcome, PasswordEncryption::Outcome::Encrypted);
    control<QLineEdit>("CheckPrivateKey")
        ->setText(withPrivateValueAltered(privateKey, OSSL_PKEY_PARAM_RSA_EXPONENT1));
    control<QLineEdit>("CheckNewPassword")->setText(password);
    QSignalSpy status(m_form->TabSheet4, &CheckPage::statusChanged);
    control<QPushButton>("CheckEncrypt")->click();
    QTRY_COMPARE(status.size(), 1);
    const QString message = m_form->StatusBar1->currentMessage();
    QVERIFY2(message.contains(QStringLiteral("失败")), qPrintable(message));
    QVERIFY2(message != encryptionStatusText(made), qPrintable(message));
    QVERIFY(control<QLineEdit>("CheckEncrypted")->text().isEmpty());
    QVERIFY(control<QLineEdit>("CheckPublicKey")->text().isEmpty());
    QVERIFY(!control<QPushButton>("CheckCopyEncrypted")->isEnabled());
    QVERIFY(!control<QPushButton>("CheckCopyPublicKey")->isEnabled());
}

void TestCheckPage::nonAsciiStatusFitsTheStatusBar()
{
    GenerateReport report;
    report.status = GenerateStatus::Verified;
    report.nonAsciiPassword = true;
    const QString text = statusText(report);
    // The status bar draws its message a few pixels in from each edge.
    const int room = m_form->StatusBar1->width() - 12;
    QVERIFY2(m_form->StatusBar1->fontMetrics().horizontalAdvance(text) <= room,
             qPrintable(QStringLiteral("%1 px for %2 px")
                            .arg(m_form->StatusBar1->fontMetrics().horizontalAdvance(text))
                            .arg(room)));
}

QTEST_MAIN(TestCheckPage)
#include "tst_checkpage.moc"
