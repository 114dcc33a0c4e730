#include "AlteredPrivateKey.h"
#include "CheckPage.h"
#include "ConfigPage.h"
#include "GenerateReport.h"
#include "PasswordEncryption.h"
#include "Unit1.h"

#include "CheckTextEdit.h"
#include "ConfigFindings.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QUrl>

#include <array>
#include <tuple>
#include <atomic>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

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
                               QStringLiteral("解密未开启"), QStringLiteral("占位符，无法检查")};

QString fixtureText(const QString& name)
{
    QFile file(fixture(QStringLiteral("check/") + name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A check that holds texts starting "# slow-<n>" until the test lets them go, and otherwise
// checks as the page does. Every held run is let go before it is destroyed.
class SlowCheck
{
public:
    static constexpr int Slots = 3;

    ~SlowCheck()
    {
        for (int i = 0; i < Slots; ++i)
            release(i);
        QTRY_VERIFY(m_slowReturned == m_held);
    }

    CheckPage::CheckFunction function()
    {
        return [this](const QString& text, ConfigFormat format) {
            ++m_calls;
            if (text.startsWith(QLatin1String("# slow-"))) {
                const int slot = text.mid(7, 1).toInt();
                ++m_held;
                m_threads[slot] = QThread::currentThread();
                m_gates[slot].acquire();
            }
            const bool held = text.startsWith(QLatin1String("# slow-"));
            ConfigFindings findings = checkConfiguration(text, format);
            if (held)
                ++m_slowReturned;
            return findings;
        };
    }

    static QString text(int slot, const QString& rest)
    {
        return QStringLiteral("# slow-%1\n").arg(slot) + rest;
    }

    bool running(int slot) const { return m_threads[slot].load() != nullptr; }

    void release(int slot)
    {
        if (!m_released[slot].exchange(true))
            m_gates[slot].release(1 << 20); // however often its text is checked
    }

    // Lets the run go and waits until its thread has ended; its end is then waiting among the
    // window's events, and is seen when they are next processed.
    void finish(int slot)
    {
        release(slot);
        m_threads[slot].load()->wait();
    }

    int calls() const { return m_calls; }

private:
    std::array<QSemaphore, Slots> m_gates;
    std::array<std::atomic<QThread*>, Slots> m_threads{};
    std::array<std::atomic<bool>, Slots> m_released{};
    std::atomic<int> m_calls = 0;
    std::atomic<int> m_held = 0;
    std::atomic<int> m_slowReturned = 0;
};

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
    void onlyRegularFilesAreOpened_data();
    void onlyRegularFilesAreOpened();
    void utf16FileIsNamed();
    void outdatedResultIsNeverShown();
    void overdueCheckIsAbandoned();
    void abandonedChecksDoNotPileUp();
    void longTextIsHeldAndCheckedWhole_data();
    void longTextIsHeldAndCheckedWhole();
    void enterEncrypts();
    void refusedKeyGivesNoResult();
    void keyWithHalvesThatDisagreeGivesNoResult();
    void nonAsciiStatusFitsTheStatusBar();

private:
    CheckPage* openPage();
    QString firstFinding();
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

QString TestCheckPage::firstFinding()
{
    auto* findings = control<QListWidget>("CheckFindings");
    return findings && findings->count() > 0 ? findings->item(0)->text() : QString();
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
    QTRY_VERIFY(findings->count() >= 2);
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
    QTRY_COMPARE(firstFinding(), QStringLiteral("可以解密"));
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
    auto* config = control<QPlainTextEdit>("CheckConfig");
    config->setPlainText(fixtureText(QStringLiteral("other-key.properties")));
    QTRY_VERIFY(firstFinding().startsWith(QStringLiteral("无法解密")));
    QVERIFY(decrypted->text().isEmpty());

    // Nor does one with decryption off, though its key opens the cipher: the pool logs in with
    // the cipher, so there is no decrypted password to show or compare.
    config->setPlainText(fixtureText(QStringLiteral("props-block.xml")));
    QTRY_COMPARE(decrypted->text(), QStringLiteral("Kestrune-check-1"));
    config->setPlainText(
        fixtureText(QStringLiteral("props-block.xml"))
            .replace(QStringLiteral(">true</prop>"), QStringLiteral(">on</prop>")));
    QTRY_VERIFY(firstFinding().startsWith(QStringLiteral("解密未开启")));
    QVERIFY(decrypted->text().isEmpty());
    QVERIFY(!findings->item(1)->text().startsWith(QStringLiteral("与所填密码")));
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
    QTRY_VERIFY(firstFinding().startsWith(QStringLiteral("无法解密")));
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

void TestCheckPage::onlyRegularFilesAreOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
#ifdef Q_OS_UNIX
    // Opened as a file, a FIFO with no writer would hold the window until one writes.
    QTest::newRow("FIFO") << "fifo";
#endif
}

void TestCheckPage::onlyRegularFilesAreOpened()
{
    QFETCH(QString, kind);
    // On its own: in the window the message would wait for a click.
    auto page = std::make_unique<CheckPage>();
    page->resize(474, 365);
    page->show();
    auto* config = page->findChild<QPlainTextEdit*>(QStringLiteral("CheckConfig"));
    QVERIFY(config);
    config->setPlainText(QStringLiteral("kept=1"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("application.properties"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else {
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    }
    QSignalSpy failed(page.get(), &CheckPage::failed);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(config->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(config->viewport(), &drop);
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().first().toString().contains(QStringLiteral("只能打开普通文件")),
             qPrintable(failed.first().first().toString()));
    QCOMPARE(config->toPlainText(), QStringLiteral("kept=1"));
}

void TestCheckPage::utf16FileIsNamed()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("application.properties"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    file.write(utf16.encode(fixtureText(QStringLiteral("continued-lines.properties"))));
    file.close();

    openPage()->openFile(path);
    auto* findings = control<QListWidget>("CheckFindings");
    QTRY_COMPARE(firstFinding(), QStringLiteral("可以解密")); // read for the check
    QVERIFY(findings->count() >= 2);
    QVERIFY2(findings->item(1)->text().contains(QStringLiteral("UTF-16")),
             qPrintable(findings->item(1)->text()));

    // Edited, the text is no longer the file's bytes.
    auto* config = control<QPlainTextEdit>("CheckConfig");
    config->moveCursor(QTextCursor::End);
    QTest::keyClick(config, Qt::Key_Return);
    QTest::keyClicks(config, QStringLiteral("maxActive=8"));
    QTRY_VERIFY(findings->count() >= 2 &&
                !findings->item(1)->text().contains(QStringLiteral("UTF-16")));
    for (int i = 0; i < findings->count(); ++i)
        QVERIFY(!findings->item(i)->text().contains(QStringLiteral("UTF-16")));
}

void TestCheckPage::outdatedResultIsNeverShown()
{
    SlowCheck slow;
    openPage()->setCheckFunction(slow.function());
    auto* config = control<QPlainTextEdit>("CheckConfig");
    // The older text would not decrypt; its check is still running when the newer one is given.
    config->setPlainText(SlowCheck::text(0, QStringLiteral("password=abc\n")));
    QTRY_COMPARE(firstFinding(), QStringLiteral("检查中…"));
    QVERIFY(slow.running(0));
    config->setPlainText(fixtureText(QStringLiteral("continued-lines.properties")));
    QTRY_COMPARE(firstFinding(), QStringLiteral("可以解密"));

    slow.finish(0);
    QCoreApplication::processEvents();
    QCOMPARE(firstFinding(), QStringLiteral("可以解密"));
    QCOMPARE(control<QLineEdit>("CheckDecrypted")->text(), QStringLiteral("Kestrune-check-1"));
}

void TestCheckPage::overdueCheckIsAbandoned()
{
    SlowCheck slow;
    openPage()->setCheckFunction(slow.function());
    control<QPlainTextEdit>("CheckConfig")
        ->setPlainText(
            SlowCheck::text(0, fixtureText(QStringLiteral("continued-lines.properties"))));
    QTRY_COMPARE(firstFinding(), QStringLiteral("检查中…"));
    QTRY_VERIFY_WITH_TIMEOUT(firstFinding().contains(QStringLiteral("已放弃")), 20000);
    auto* decrypted = control<QLineEdit>("CheckDecrypted");
    QVERIFY(decrypted->text().isEmpty());

    // Its result, when it comes, is dropped.
    slow.finish(0);
    QCoreApplication::processEvents();
    QVERIFY2(firstFinding().contains(QStringLiteral("已放弃")), qPrintable(firstFinding()));
    QVERIFY(decrypted->text().isEmpty());

    // The expected password compares with nothing: no result is kept.
    QTest::keyClicks(control<QLineEdit>("CheckExpected"), QStringLiteral("Kestrune-check-1"));
    QVERIFY(firstFinding().contains(QStringLiteral("已放弃")));
}

void TestCheckPage::abandonedChecksDoNotPileUp()
{
    SlowCheck slow;
    openPage()->setCheckFunction(slow.function());
    auto* config = control<QPlainTextEdit>("CheckConfig");
    config->setPlainText(SlowCheck::text(0, QStringLiteral("password=abc\n")));
    QTRY_VERIFY_WITH_TIMEOUT(firstFinding().contains(QStringLiteral("已放弃")), 20000);

    // With one abandoned check alive, the next still runs, and may pass its deadline too; then
    // it is not abandoned but goes on, and the page says why nothing new is checked.
    config->setPlainText(SlowCheck::text(1, QStringLiteral("password=abc\n")));
    QTRY_VERIFY(slow.running(1));
    QTRY_VERIFY_WITH_TIMEOUT(firstFinding().contains(QStringLiteral("还在运行")), 20000);
    const QString config2 = fixtureText(QStringLiteral("continued-lines.properties"));
    config->setPlainText(SlowCheck::text(2, config2));
    QTest::qWait(3 * CheckPage::TypingPause.count());
    QCOMPARE(slow.calls(), 2); // a third thread was not started
    QVERIFY(firstFinding().contains(QStringLiteral("还在运行")));

    // The overdue one ends: its text is outdated, so its result is dropped, and the newest
    // text is checked.
    slow.finish(1);
    QCoreApplication::processEvents();
    QVERIFY2(!firstFinding().startsWith(QStringLiteral("无法解密")), qPrintable(firstFinding()));
    QTRY_VERIFY(slow.running(2));
    slow.release(2);
    QTRY_COMPARE(firstFinding(), QStringLiteral("可以解密"));

    // The abandoned one ends last: nothing changes.
    slow.finish(0);
    QCoreApplication::processEvents();
    QCOMPARE(firstFinding(), QStringLiteral("可以解密"));
}

void TestCheckPage::longTextIsHeldAndCheckedWhole_data()
{
    const QString config = fixtureText(QStringLiteral("continued-lines.properties"));
    QString many;
    while (many.size() <= CheckTextEdit::EditableTextLimit)
        many += QStringLiteral("# a comment line, one of many\n");
    QString cr = QStringLiteral("# ") + QString(1024 * 1024, QLatin1Char('x')) +
                 QStringLiteral("\n") + config;
    cr.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QList<std::tuple<const char*, QString, bool>> texts{
        {"ordinary", config, false},
        {"ordinary, lines ended by CR", QString(config).replace(u'\n', u'\r'), false},
        {"a line of 1 MiB",
         QStringLiteral("# ") + QString(1024 * 1024, QLatin1Char('x')) + QStringLiteral("\n") +
             config,
         true},
        {"a line just too long",
         QStringLiteral("#") + QString(CheckTextEdit::EditableLineLimit, QLatin1Char('x')) +
             QStringLiteral("\n") + config,
         true},
        {"over the size limit, short lines", many + config, true},
        {"a line of 1 MiB, lines ended by CR", cr, true},
    };
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("held");
    // However the text arrives: pasted, or written by assistive technology.
    for (const char* way : {"paste", "accessible insertion", "accessible value"}) {
        for (const auto& [name, text, held] : texts)
            QTest::addRow("%s, %s", name, way) << QString::fromLatin1(way) << text << held;
    }
}

void TestCheckPage::longTextIsHeldAndCheckedWhole()
{
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(bool, held);
    openPage();
    auto* config = control<QPlainTextEdit>("CheckConfig");
    config->setFocus();
    if (way == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(config, QKeySequence::Paste);
    } else {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(config);
        QVERIFY(face && face->editableTextInterface());
        if (way == QLatin1String("accessible insertion"))
            face->editableTextInterface()->insertText(0, text);
        else
            face->setText(QAccessible::Value, text);
    }

    // The check reads all of it: the password is past everything the view shows.
    QTRY_COMPARE(firstFinding(), QStringLiteral("可以解密"));
    auto* findings = control<QListWidget>("CheckFindings");
    const QString last = findings->item(findings->count() - 1)->text();
    QCOMPARE(config->isReadOnly(), held);
    QCOMPARE(last.contains(QStringLiteral("只读显示")), held);
    if (!held) {
        QCOMPARE(config->toPlainText(), QString(text).replace(u'\r', u'\n'));
        return;
    }
    // What is laid out stays small whatever was pasted.
    QVERIFY(config->document()->characterCount() < 256 * 1024);
    for (QTextBlock block = config->document()->begin(); block.isValid(); block = block.next())
        QVERIFY(block.length() <= 1002);

    // Delete clears it, and the area can be typed in again.
    QTest::keyClick(config, Qt::Key_Delete);
    QVERIFY(!config->isReadOnly());
    QVERIFY(config->toPlainText().isEmpty());
    QTRY_COMPARE(findings->count(), 0);
    QTest::keyClicks(config, QStringLiteral("a=1"));
    QCOMPARE(config->toPlainText(), QStringLiteral("a=1"));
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
    QTRY_COMPARE(encrypted->text(), expected.encryptedPassword);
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
    QTRY_VERIFY2(m_form->StatusBar1->currentMessage().contains(QStringLiteral("53 字节")),
                 qPrintable(m_form->StatusBar1->currentMessage()));
    QVERIFY(control<QLineEdit>("CheckEncrypted")->text().isEmpty());
    QVERIFY(!control<QPushButton>("CheckCopyPublicKey")->isEnabled());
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
