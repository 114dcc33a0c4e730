#include "AlteredPrivateKey.h"
#include "CheckPage.h"
#include "ConfigPage.h"
#include "GenerateReport.h"
#include "PasswordEncryption.h"
#include "RecordedKeySet.h"
#include "Unit1.h"

#include "CheckTextEdit.h"
#include "ConfigFindings.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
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
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <tuple>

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
    return recordedKeySetValue(keySet, QStringLiteral("privateKey"));
}

QString publicKeyOf(const QString& keySet)
{
    return recordedKeySetValue(keySet, QStringLiteral("publicKey"));
}

const QStringList VerdictWords{QStringLiteral("可以解密"), QStringLiteral("无法解密"),
                               QStringLiteral("解密未开启"), QStringLiteral("占位符，无法检查"),
                               QStringLiteral("公钥不在这段配置里，无法检查")};

QString fixtureText(const QString& name)
{
    QFile file(fixture(QStringLiteral("check/") + name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Check functions the test controls. A text starting "# held-<n>" is held until the test lets
// it go, its stop noted but not heeded, as a reader slow to reach its next test of the stop;
// one starting "# loop-<n>" runs until its stop is requested. Either gives up after FailSafe,
// so that a run nothing ends fails the test instead of hanging it. Whatever ends it, it returns
// the findings of its text as if it had not been stopped, which would show were they delivered.
// Any other text is checked as the page does. The page may run a function after the test
// function has returned (its window goes in cleanup), so what the functions use is shared with
// them.
class ControlledCheck
{
public:
    static constexpr int Slots = 3;
    static constexpr std::chrono::seconds FailSafe{10};

    ~ControlledCheck()
    {
        for (int i = 0; i < Slots; ++i)
            release(i);
    }

    CheckPage::CheckFunction function() const
    {
        return [state = m_state](const QString& text, ConfigFormat format, const QString& keyApart,
                                 const CheckStop& stop) {
            ++state->calls;
            const bool held = text.startsWith(QLatin1String("# held-"));
            if (!held && !text.startsWith(QLatin1String("# loop-")))
                return checkConfiguration(text, format, CheckInputs{keyApart}, &stop);
            Slot& slot = state->runs[text.mid(7, 1).toInt()];
            slot.thread = QThread::currentThread();
            slot.started = true;
            const QDeadlineTimer failSafe(FailSafe);
            while (!failSafe.hasExpired()) {
                if (stop.requested()) {
                    slot.stopSeen = true;
                    if (!held)
                        break;
                }
                if (!held)
                    QThread::msleep(1);
                else if (slot.gate.tryAcquire(1, 1))
                    break;
            }
            ConfigFindings findings = checkConfiguration(text, format, CheckInputs{keyApart});
            slot.returned = true;
            return findings;
        };
    }

    static QString held(int slot, const QString& rest)
    {
        return QStringLiteral("# held-%1\n").arg(slot) + rest;
    }
    static QString loop(int slot, const QString& rest)
    {
        return QStringLiteral("# loop-%1\n").arg(slot) + rest;
    }

    bool started(int slot) const { return m_state->runs[slot].started; }
    // Whether its stop was requested while it ran.
    bool stopSeen(int slot) const { return m_state->runs[slot].stopSeen; }
    bool returned(int slot) const { return m_state->runs[slot].returned; }
    // Its thread, as long as that thread runs.
    QThread* thread(int slot) const { return m_state->runs[slot].thread; }
    int calls() const { return m_state->calls; }

    void release(int slot)
    {
        if (!m_state->runs[slot].released.exchange(true))
            m_state->runs[slot].gate.release(1 << 20); // however often its text is checked
    }

    // Lets a held run go and waits until its thread has ended; that end is then waiting among
    // the window's events, and is seen when they are next processed. (Until then the page
    // keeps the thread.)
    void finish(int slot)
    {
        release(slot);
        thread(slot)->wait();
    }

private:
    struct Slot
    {
        QSemaphore gate;
        std::atomic<QThread*> thread = nullptr;
        std::atomic<bool> started = false;
        std::atomic<bool> stopSeen = false;
        std::atomic<bool> returned = false;
        std::atomic<bool> released = false;
    };
    struct State
    {
        std::array<Slot, Slots> runs;
        std::atomic<int> calls = 0;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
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
    void keyApartIsPartOfTheCheck();
    void stoppedCheckEnds_data();
    void stoppedCheckEnds();
    void pageWaitsForACheckSlowToStop();
    void overdueCheckIsStopped();
    void stoppedChecksDoNotPileUp();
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
    // Laid out before it is painted, filling the page: it has nothing to scroll.
    QCoreApplication::processEvents(); // the scroll area shows or hides its bars in a queued call
    QCOMPARE(group->size(), m_form->TabSheet4->size());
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
    QCOMPARE(names,
             (QStringList{"待检查的配置", "打开文件", "预期密码", "解密后的密码", "另给的公钥",
                          "检查结果", "已有私钥", "新密码", "加密", "加密后的新密码",
                          "复制 加密后的新密码", "对应公钥", "复制 对应公钥"}));
    // Captions name their fields.
    for (const char* name : {"CheckConfig", "CheckExpected", "CheckKeyApart", "CheckPrivateKey",
                             "CheckNewPassword", "CheckEncrypted", "CheckPublicKey"}) {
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
    ControlledCheck checks;
    openPage()->setCheckFunction(checks.function());
    auto* config = control<QPlainTextEdit>("CheckConfig");
    // The older text would not decrypt; its check is still running when the newer one is
    // given, and is slow to stop.
    config->setPlainText(ControlledCheck::held(0, QStringLiteral("password=abc\n")));
    QTRY_COMPARE(firstFinding(), QStringLiteral("检查中…"));
    QVERIFY(checks.started(0));
    config->setPlainText(fixtureText(QStringLiteral("continued-lines.properties")));
    QTRY_COMPARE(firstFinding(), QStringLiteral("可以解密"));
    QVERIFY(checks.stopSeen(0));

    // It ends after the newer one: its result is dropped.
    checks.finish(0);
    QCoreApplication::processEvents();
    QCOMPARE(firstFinding(), QStringLiteral("可以解密"));
    QCOMPARE(control<QLineEdit>("CheckDecrypted")->text(), QStringLiteral("Kestrune-check-1"));
}

// The key given apart is part of what a check is for: typing it checks again after the pause,
// the verdict names it, and a check still running for the key before never shows.
void TestCheckPage::keyApartIsPartOfTheCheck()
{
    ControlledCheck checks;
    openPage()->setCheckFunction(checks.function());
    auto* config = control<QPlainTextEdit>("CheckConfig");
    auto* keyApart = control<QLineEdit>("CheckKeyApart");
    auto* findings = control<QListWidget>("CheckFindings");
    QVERIFY(keyApart && !keyApart->isReadOnly());
    // A key, in the keys' face.
    QCOMPARE(keyApart->font(), control<QLineEdit>("CheckPublicKey")->font());
    QStringList headlines;
    connect(findings->model(), &QAbstractItemModel::rowsInserted, this, [&headlines, findings] {
        if (findings->count() == 1)
            headlines.append(findings->item(0)->text());
    });

    // Decryption on and no key in the text: the pool's default key, which does not open it.
    config->setPlainText(ControlledCheck::held(0, fixtureText("default-key.properties")));
    QTRY_VERIFY(checks.started(0));
    QTest::keyClicks(keyApart, publicKeyOf(QStringLiteral("keyset-512-a.txt")));
    QTRY_VERIFY(checks.stopSeen(0)); // the check for no key is superseded
    QTRY_COMPARE(checks.calls(), 2);
    checks.release(0);
    QTRY_COMPARE(firstFinding(), QStringLiteral("可以解密：用另给的公钥"));
    QCOMPARE(control<QLineEdit>("CheckDecrypted")->text(), QStringLiteral("Kestrune-check-1"));
    QTest::qWait(3 * CheckPage::TypingPause.count());
    QCOMPARE(firstFinding(), QStringLiteral("可以解密：用另给的公钥"));
    for (const QString& headline : headlines)
        QVERIFY2(!headline.startsWith(QStringLiteral("无法解密")), qPrintable(headline));

    // Emptied: the default key again.
    keyApart->selectAll();
    QTest::keyClick(keyApart, Qt::Key_Delete);
    QTRY_VERIFY(firstFinding().startsWith(QStringLiteral("无法解密：没有 config.decrypt.key")));
    QVERIFY(control<QLineEdit>("CheckDecrypted")->text().isEmpty());
}

void TestCheckPage::stoppedCheckEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a newer text") << "newer";
    QTest::newRow("the text cleared") << "cleared";
    QTest::newRow("the page destroyed") << "destroyed";
}

// A check nobody waits for any more is stopped, and its thread ends at once; one still running
// when the page goes is stopped and joined before the page is gone.
void TestCheckPage::stoppedCheckEnds()
{
    QFETCH(QString, how);
    ControlledCheck checks;
    CheckPage* page = openPage();
    page->setCheckFunction(checks.function());
    control<QPlainTextEdit>("CheckConfig")
        ->setPlainText(ControlledCheck::loop(0, QStringLiteral("password=abc\n")));
    QTRY_VERIFY(checks.started(0));
    QThread* const thread = checks.thread(0);
    const QPointer<QThread> threadObject(thread);
    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("application.properties"));
    QFile file(empty);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // No event is handled from here until the thread is waited for, so the page still has it.
    QElapsedTimer since;
    since.start();
    if (how == QLatin1String("destroyed")) {
        m_form.reset();
        QVERIFY(checks.returned(0));
        QVERIFY(threadObject.isNull()); // waited for and deleted
        QVERIFY(checks.stopSeen(0));    // not the fail-safe
        return;
    }
    page->openFile(how == QLatin1String("newer")
                       ? fixture(QStringLiteral("check/continued-lines.properties"))
                       : empty);
    const bool ended = thread->wait(QDeadlineTimer(std::max<qint64>(0, 100 - since.elapsed())));
    QVERIFY2(ended, "the stopped check's thread runs on");
    QVERIFY(checks.stopSeen(0));

    // Its result is never shown.
    if (how == QLatin1String("newer")) {
        QTRY_COMPARE(firstFinding(), QStringLiteral("可以解密"));
    } else {
        QTest::qWait(2 * CheckPage::BusyWordDelay.count());
        QCOMPARE(control<QListWidget>("CheckFindings")->count(), 0);
    }
}

// Stopped while the page goes, a check slow to heed its stop is still waited for.
void TestCheckPage::pageWaitsForACheckSlowToStop()
{
    ControlledCheck checks;
    openPage()->setCheckFunction(checks.function());
    control<QPlainTextEdit>("CheckConfig")
        ->setPlainText(ControlledCheck::held(0, QStringLiteral("password=abc\n")));
    QTRY_VERIFY(checks.started(0));
    std::thread releaser([&checks] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        checks.release(0);
    });
    m_form.reset();
    const bool returned = checks.returned(0);
    releaser.join();
    QVERIFY2(returned, "the page was gone while its check still ran");
    QVERIFY(checks.stopSeen(0));
}

void TestCheckPage::overdueCheckIsStopped()
{
    ControlledCheck checks;
    openPage()->setCheckFunction(checks.function());
    control<QPlainTextEdit>("CheckConfig")
        ->setPlainText(
            ControlledCheck::loop(0, fixtureText(QStringLiteral("continued-lines.properties"))));
    QTRY_COMPARE(firstFinding(), QStringLiteral("检查中…"));
    QTRY_VERIFY_WITH_TIMEOUT(firstFinding().contains(QStringLiteral("已放弃")), 20000);
    auto* decrypted = control<QLineEdit>("CheckDecrypted");
    QVERIFY(decrypted->text().isEmpty());

    // It was stopped, and its result, which would decrypt, is dropped.
    QTRY_VERIFY(checks.returned(0));
    QVERIFY(checks.stopSeen(0));
    QTest::qWait(2 * CheckPage::BusyWordDelay.count());
    QVERIFY2(firstFinding().contains(QStringLiteral("已放弃")), qPrintable(firstFinding()));
    QVERIFY(decrypted->text().isEmpty());

    // The expected password compares with nothing: no result is kept.
    QTest::keyClicks(control<QLineEdit>("CheckExpected"), QStringLiteral("Kestrune-check-1"));
    QVERIFY(firstFinding().contains(QStringLiteral("已放弃")));
}

// Checks slow to heed their stop run beside the newest one, but never more than two threads at
// once: a newer text waits for one of them to end.
void TestCheckPage::stoppedChecksDoNotPileUp()
{
    ControlledCheck checks;
    openPage()->setCheckFunction(checks.function());
    auto* config = control<QPlainTextEdit>("CheckConfig");
    config->setPlainText(ControlledCheck::held(0, QStringLiteral("password=abc\n")));
    QTRY_VERIFY(checks.started(0));
    config->setPlainText(ControlledCheck::held(1, QStringLiteral("password=abc\n")));
    QTRY_VERIFY(checks.started(1));
    QVERIFY(checks.stopSeen(0));
    config->setPlainText(fixtureText(QStringLiteral("continued-lines.properties")));
    QTRY_VERIFY(checks.stopSeen(1));
    QTest::qWait(3 * CheckPage::TypingPause.count());
    QCOMPARE(checks.calls(), 2); // a third thread was not started
    QCOMPARE(firstFinding(), QStringLiteral("检查中…"));

    // One ends: its result is dropped, and the newest text is checked.
    checks.finish(1);
    QCoreApplication::processEvents();
    QVERIFY2(!firstFinding().startsWith(QStringLiteral("无法解密")), qPrintable(firstFinding()));
    QTRY_COMPARE(firstFinding(), QStringLiteral("可以解密"));

    // The oldest ends last: nothing changes.
    checks.finish(0);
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
