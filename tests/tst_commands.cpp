/*
 * Drives the main window through its own widgets: the tests click buttons or send drag events,
 * then read back the fields, the clipboard, the status bar and the message texts. init() builds a
 * new TForm1 for each run and sets an observer that records messages in m_messages; cleanup()
 * undoes both. A click that opens a modal dialog does not return until the dialog closes, so those
 * tests queue a zero-delay timer first and work the dialog from inside its event loop. What such a
 * timer reads is kept in locals and compared after the click. HOME, the style and the URL handler
 * belong to the whole process and are put back before the closing comparisons, because a failing
 * QCOMPARE returns at once.
 */
#include "ConfigPage.h"
#include "PlainMessage.h"
#include "ToolOutput.h"
#include "Unit1.h"

#include "ClipboardSecret.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleFactory>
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
    // Addresses in the order they arrive. The test compares the count as well as the first entry,
    // so a page opened twice would show.
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by the name "open" given to setUrlHandler(), so it must stay a
    // slot with one QUrl parameter.
    void open(const QUrl& url) { urls.append(url); }
};

// A desktop whose style gives dialog buttons icons, as KDE's does.
class IconButtonsStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    // Answers a single hint itself and passes the others to the wrapped style, so a box is
    // otherwise laid out as usual.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // A non-zero answer asks for icons on a dialog's standard buttons. The OK button of a
        // message box would then carry one unless the application takes care of it.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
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
    void updateWithoutABrowserShowsTheAddress();
    void privateKeyIsASecretOnTheClipboard_data();
    void privateKeyIsASecretOnTheClipboard();
    void boxesTellFailureFromConfirmation_data();
    void boxesTellFailureFromConfirmation();
    void browseStartsNearTheJar_data();
    void browseStartsNearTheJar();
    void droppedJarSetsThePath_data();
    void droppedJarSetsThePath();
    void droppedJarOnALaterPageSetsThePath_data();
    void droppedJarOnALaterPageSetsThePath();
    void exitDuringARunLeavesNoChild();

private:
    // Built anew for each test function and each data row, so typed text and the current page
    // never carry over from one run to the next.
    std::unique_ptr<TForm1> m_form;
    // One entry per message: its text, a '|', then the clipboard's text at that moment. Copying
    // "abc" with a confirmation gives "复制成功|abc".
    QStringList m_messages;
};

void TestCommands::init()
{
    // QTest runs all tests on one TestCommands object, so entries of the previous run would
    // otherwise still be here.
    m_messages.clear();
    // While an observer is set, a test can click a button that gives a message and go straight on,
    // with no box to close. The lambda captures this, so cleanup() has to take it away again.
    PlainMessage::setObserver([this](const QString& text) {
        // What the clipboard holds while the box is up is what the user will paste.
        m_messages.append(text + QLatin1Char('|') + QGuiApplication::clipboard()->text());
    });
    m_form = std::make_unique<TForm1>();
    m_form->showCentred();
}

void TestCommands::cleanup()
{
    // The window goes while the observer is still set, so a message during its destruction would
    // be recorded.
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
    // Leading and trailing blanks and the signs + / = must arrive unchanged: a copy that trims or
    // encodes the text fails here.
    QTest::newRow("encrypted password") << "Button6"
                                        << "LabeledEdit3"
                                        << " Ab+/= ";
    // An empty field is copied like any other: the clipboard ends up empty and the confirmation
    // still appears.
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
    // Overwrites one of the three texts just set; the other two keep their markers.
    m_form->findChild<QLineEdit*>(field)->setText(value);
    // A known earlier content. Without it the empty row could pass although the button had copied
    // nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    m_form->findChild<QPushButton*>(button)->click();

    // Also fixes the order of steps: the clipboard must be filled before the message is given. The
    // other way round, the entry would end in "|before".
    QCOMPARE(m_messages, QStringList{QStringLiteral("复制成功|") + value});
    QCOMPARE(QGuiApplication::clipboard()->text(), value);
    // The copied field is left with its whole text selected; for the empty row both sides are
    // empty.
    QCOMPARE(m_form->findChild<QLineEdit*>(field)->selectedText(), value);
}

void TestCommands::configurationCopiesLikeTheFields()
{
    m_form->TabSheet3->showValues(QStringLiteral("PUBLIC+/="), QStringLiteral("PASSWORD+/="));
    // The page makes its controls when first shown, so ConfigText and ConfigCopy can be found only
    // after this call.
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet3);
    const QString text =
        m_form->findChild<QPlainTextEdit*>(QStringLiteral("ConfigText"))->toPlainText();
    // Makes sure there is something to copy. Two empty texts would satisfy the comparisons below
    // as well.
    QVERIFY(text.contains(QStringLiteral("PUBLIC+/=")));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    m_form->findChild<QPushButton*>(QStringLiteral("ConfigCopy"))->click();

    QCOMPARE(m_messages, QStringList{QStringLiteral("复制成功|") + text});
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void TestCommands::browsePicksAJar()
{
    QTemporaryDir folder;
    // Blanks in the folder's name and in the file's name: a path split or quoted on its way to the
    // field would differ.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("my jars")));
    const QString jar = folder.filePath(QStringLiteral("my jars/druid 1.2.8.jar"));
    QFile file(jar);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QStringList filters;
    // Queued before the click, because Button3's click returns only when the dialog has closed.
    // The timer then fires in the dialog's own event loop.
    QTimer::singleShot(0, this, [&] {
        QFileDialog* dialog = m_form->OpenDialog1;
        QTRY_VERIFY(dialog->isVisible());
        filters = dialog->nameFilters();
        dialog->selectFile(jar);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object,
        // as a press on the Open button would end the dialog.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    m_form->Button3->click();

    // Compared out here, since a failing QCOMPARE inside the lambda would leave only the lambda
    // and the test would go on.
    QCOMPARE(filters, QStringList{QStringLiteral("jar(*.jar)")});
    // The field shows the platform's separators, whereas the dialog works with forward slashes.
    QCOMPARE(m_form->LabeledEdit_FielDir->text(), QDir::toNativeSeparators(jar));
}

void TestCommands::browseCancelledChangesNothing()
{
    // Any text does here, as the point is that it survives; this jar does not need to exist.
    m_form->LabeledEdit_FielDir->setText(QStringLiteral("/keep/this.jar"));
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(m_form->OpenDialog1->isVisible());
        // Ends the dialog as its Cancel button does, which also lets the click below return.
        m_form->OpenDialog1->reject();
    });
    m_form->Button3->click();
    QCOMPARE(m_form->LabeledEdit_FielDir->text(), QStringLiteral("/keep/this.jar"));
}

void TestCommands::updateOpensTheMakersPage()
{
    UrlCatcher catcher;
    // Registered for the http scheme only; while it is set, openUrl() calls the catcher and starts
    // no browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    m_form->Button2->click();
    // Handlers belong to the whole process, and the next test needs http without one. After the
    // comparisons would be too late, since a failing one returns early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    QCOMPARE(catcher.urls.size(), 1);
    // The version macro is a string literal that the compiler joins to the one before it, so with
    // "1.2" the address ends in "1.2".
    QCOMPARE(catcher.urls.first().toString(),
             QStringLiteral("http://www.vornell.com/?v=Vornell" KESTRUNE_PROJECT_VERSION));
    QCOMPARE(m_messages, QStringList()); // nothing is said either way
    // The status bar stays empty when the page was opened; the next test covers the case where it
    // is not.
    QCOMPARE(m_form->StatusBar1->currentMessage(), QString());
}

void TestCommands::updateWithoutABrowserShowsTheAddress()
{
    // The offscreen platform opens no browser: the address is shown to be opened by hand.
    m_form->Button2->click();
    const QString address =
        QStringLiteral("http://www.vornell.com/?v=Vornell" KESTRUNE_PROJECT_VERSION);
    // The wording in front is left open, but the address must come last with a blank before it, so
    // it can be picked out whole.
    QVERIFY2(m_form->StatusBar1->currentMessage().endsWith(QLatin1Char(' ') + address),
             qPrintable(m_form->StatusBar1->currentMessage()));
    // Assistive software reads the accessible name, so it has to follow the visible message.
    QCOMPARE(m_form->StatusBar1->accessibleName(), m_form->StatusBar1->currentMessage());
    QCOMPARE(m_messages, QStringList());
}

void TestCommands::privateKeyIsASecretOnTheClipboard_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("secret");
    QTest::newRow("private key") << "Button7"
                                 << "LabeledEdit1" << true;
    QTest::newRow("public key") << "Button5"
                                << "LabeledEdit2" << false;
    QTest::newRow("encrypted password") << "Button6"
                                        << "LabeledEdit3" << false;
}

void TestCommands::privateKeyIsASecretOnTheClipboard()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(bool, secret);
    // All three rows use the same text, so only the choice of button can decide whether the copy
    // is marked secret.
    m_form->findChild<QLineEdit*>(field)->setText(QStringLiteral("MIIBVQIBADAN"));
    m_form->findChild<QPushButton*>(button)->click();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("MIIBVQIBADAN"));
    // Checked both ways: the hint must be there for the private key and absent for the public key
    // and the encrypted password.
    QCOMPARE(data->hasFormat(secretHintMimeType()), secret);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // What KDE's Klipper and the password-aware managers read.
    if (secret)
        QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
#endif
}

void TestCommands::boxesTellFailureFromConfirmation_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    // The icon travels as an int, the type in which the box's icon is kept and compared below.
    QTest::newRow("copied") << "Button7"
                            << "复制成功" << int(QMessageBox::Information);
    // Generate with no path names the missing jar.
    QTest::newRow("no path") << "Button4"
                             << "请先指定druid-xxxx.jar 文件路径" << int(QMessageBox::Warning);
}

void TestCommands::boxesTellFailureFromConfirmation()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(int, icon);
    PlainMessage::setObserver({}); // real boxes
    // The caption is expected to be the application's name, so a known one is set for the click
    // and the test's own name kept to be put back.
    const QString testName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Kestrune"));
    const QString styleName = QApplication::style()->name();
    // The proxy owns the style it wraps and the application owns the proxy. Setting a style
    // destroys the one before, which is why only its name is kept for the way back.
    QApplication::setStyle(new IconButtonsStyle(QStyleFactory::create(styleName)));
    // With no path in the field, Button4 stops at its warning; the row for Button7 is not
    // affected.
    m_form->LabeledEdit_FielDir->clear();

    // Filled in by the timer while the box is open, because the box may be gone once the click has
    // returned.
    QString seenText;
    QString caption;
    int seenIcon = -1;
    QSize size;
    int captionWidth = 0;
    QStringList buttons;
    bool buttonIcons = false;
    QTimer::singleShot(0, this, [&] {
        // No modal widget exists until the click has opened its box, so the lambda waits for one
        // of the right type before it reads anything.
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QTRY_VERIFY(box->isVisible());
        seenText = box->text();
        caption = box->windowTitle();
        seenIcon = box->icon();
        // Read only after the box is visible, when its layout has settled the size.
        size = box->size();
        // Measured in the box's own font. The width check below is built on it: a caption of 60 px
        // asks for a box of at least 3 * 60 + 100 = 280 px.
        captionWidth = box->fontMetrics().horizontalAdvance(caption);
        for (QAbstractButton* b : box->buttons()) {
            buttons.append(b->text());
            // One button with an icon is enough to set this, and it stays set for the buttons that
            // follow.
            buttonIcons = buttonIcons || !b->icon().isNull();
        }
        box->accept();
    });
    m_form->findChild<QPushButton*>(button)->click();
    // Name and style go back before the comparisons, so a failure does not leave the next test
    // with icon buttons or another name.
    QCoreApplication::setApplicationName(testName);
    QApplication::setStyle(QStyleFactory::create(styleName));

    QCOMPARE(seenText, text);
    QCOMPARE(caption, QStringLiteral("Kestrune"));
    QCOMPARE(seenIcon, icon);
    QCOMPARE(buttons.size(), 1);
    QVERIFY2(!buttonIcons, "the OK button carries an icon");
    // Room for the caption in a title bar, beside the window icon and the frame's buttons:
    // not the 103 px that the text alone gives.
    QVERIFY2(size.width() >= 3 * captionWidth + 100,
             qPrintable(QStringLiteral("%1 px wide").arg(size.width())));
}

void TestCommands::browseStartsNearTheJar_data()
{
    QTest::addColumn<QString>("typed");    // relative to the scratch folder
    QTest::addColumn<bool>("mavenFolder"); // the home folder has Maven's Druid folder
    QTest::addColumn<QString>("expected"); // relative to the scratch folder
    QTest::newRow("typed jar") << "jars/druid.jar" << true << "jars";
    // Only the folder has to exist; the dialog goes to "jars" although the file does not.
    QTest::newRow("typed jar not there yet") << "jars/missing.jar" << true << "jars";
    // A path that is itself a folder is opened, not its parent.
    QTest::newRow("typed folder") << "jars" << true << "jars";
    QTest::newRow("empty, Maven") << "" << true << "home/.m2/repository/com/alibaba/druid";
    // Maven's folder exists in this row and is still not used: a path was typed, so the dialog
    // stays where it was last.
    QTest::newRow("typed in a missing folder") << "gone/druid.jar" << true << "start";
    QTest::newRow("empty, no Maven") << "" << false << "start";
}

void TestCommands::browseStartsNearTheJar()
{
    QFETCH(QString, typed);
    QFETCH(bool, mavenFolder);
    QFETCH(QString, expected);
    QTemporaryDir scratch;
    QDir root(scratch.path());
    QVERIFY(root.mkpath(QStringLiteral("jars")) && root.mkpath(QStringLiteral("start")) &&
            root.mkpath(QStringLiteral("home")));
    QFile jar(root.filePath(QStringLiteral("jars/druid.jar")));
    QVERIFY(jar.open(QIODevice::WriteOnly));
    jar.close();
    // Made only for rows that ask for it; without it an empty field gives the dialog no reason to
    // move.
    if (mavenFolder)
        QVERIFY(root.mkpath(QStringLiteral("home/.m2/repository/com/alibaba/druid")));
    const QByteArray home = qgetenv("HOME");
    // On Unix Qt takes the home folder from HOME, so this leads the search for Maven's folder into
    // the scratch folder.
    qputenv("HOME", root.filePath(QStringLiteral("home")).toLocal8Bit());

    // The dialog was last in "start"; Browse moves it only for a reason.
    const auto browse = [this] {
        QString shown;
        QTimer::singleShot(0, this, [&] {
            // The pointer is tested before it is used, so the wait also covers a dialog that has
            // not been made yet.
            QTRY_VERIFY(m_form->OpenDialog1 && m_form->OpenDialog1->isVisible());
            shown = m_form->OpenDialog1->directory().absolutePath();
            m_form->OpenDialog1->reject();
        });
        m_form->Button3->click();
        return shown;
    };
    // Brings the dialog to "start" first. The jar named here is never created, but its folder
    // exists.
    m_form->LabeledEdit_FielDir->setText(root.filePath(QStringLiteral("start/druid.jar")));
    const QString before = browse();
    // An empty entry must stay empty: root.filePath("") would give the scratch folder itself.
    m_form->LabeledEdit_FielDir->setText(
        typed.isEmpty() ? QString() : QDir::toNativeSeparators(root.filePath(typed)));
    const QString shown = browse();
    qputenv("HOME", home);

    // Confirms the starting point; without it a row that expects "start" would prove nothing.
    QCOMPARE(before, QFileInfo(root.filePath(QStringLiteral("start"))).absoluteFilePath());
    QCOMPARE(shown, QFileInfo(root.filePath(expected)).absoluteFilePath());
}

void TestCommands::droppedJarSetsThePath_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("taken");
    const QUrl jar = QUrl::fromLocalFile(QStringLiteral("/opt/druid libs/druid-1.2.23.jar"));
    const QUrl upperCase = QUrl::fromLocalFile(QStringLiteral("/opt/libs/DRUID.JAR"));
    // The window and three of its fields: wherever the jar lands, it must end up in the path
    // field.
    for (const char* target : {"Form1", "LabeledEdit_FielDir", "LabeledEdit_pass", "Memo1"})
        QTest::addRow("jar on %s", target) << target << QList<QUrl>{jar} << true;
    QTest::newRow("upper-case suffix") << "Form1" << QList<QUrl>{upperCase} << true;
    QTest::newRow("not a jar") << "Form1"
                               << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/opt/notes.txt"))}
                               << false;
    // One field cannot hold two paths, so neither jar is taken.
    QTest::newRow("two jars") << "Form1" << QList<QUrl>{jar, upperCase} << false;
    // The name ends in .jar, but the address is not a local file and gives no path.
    QTest::newRow("remote jar") << "Form1"
                                << QList<QUrl>{QUrl(
                                       QStringLiteral("http://example.invalid/druid.jar"))}
                                << false;
}

void TestCommands::droppedJarSetsThePath()
{
    QFETCH(QString, target);
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, taken);
    m_form->LabeledEdit_FielDir->setText(QStringLiteral("/before.jar"));
    // findChild() looks at descendants only, so the window itself has to be matched by its own
    // name.
    QWidget* widget =
        target == m_form->objectName() ? m_form.get() : m_form->findChild<QWidget*>(target);
    QVERIFY(widget);

    QMimeData data;
    data.setUrls(urls);
    const QPoint where = widget->rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // Sent straight to the widget, with no drag by the platform; the event filters and handlers
    // run as they would for a real one.
    QApplication::sendEvent(widget, &enter);
    if (!taken) {
        // Not for us: the form lets it pass; fields go on as they always did.
        if (widget == m_form.get())
            QVERIFY(!enter.isAccepted());
        QCOMPARE(m_form->LabeledEdit_FielDir->text(), QStringLiteral("/before.jar"));
        // No drop follows here, just as a real drag sends none to a widget that refused it.
        return;
    }
    QVERIFY(enter.isAccepted());
    // The source offered a move too. Taking that would tell it that it may remove its own copy of
    // the jar.
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(where, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    QVERIFY(drop.isAccepted());
    // The jar does not exist on disk; the path comes from the URL alone.
    QCOMPARE(m_form->LabeledEdit_FielDir->text(),
             QDir::toNativeSeparators(urls.first().toLocalFile()));
    // Nothing else took the file's address as text.
    QCOMPARE(m_form->LabeledEdit_pass->text(), QStringLiteral("123456"));
    QCOMPARE(m_form->Memo1->toPlainText(), QString());
}

void TestCommands::droppedJarOnALaterPageSetsThePath_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("配置") << "TabSheet3";
    QTest::newRow("检查") << "TabSheet4";
}

// These pages make their controls when first shown, after the window has set up its drops: a
// jar dropped on any of them still goes to the path field, whose page comes to the front.
void TestCommands::droppedJarOnALaterPageSetsThePath()
{
    QFETCH(QString, page);
    auto* shown = m_form->PageControl1->findChild<QWidget*>(page);
    QVERIFY(shown);
    m_form->PageControl1->setCurrentWidget(shown); // makes its controls
    // The page itself comes first, then each control on it that takes drops.
    QList<QWidget*> targets{shown};
    for (QWidget* widget : shown->findChildren<QWidget*>()) {
        if (widget->acceptDrops())
            targets.append(widget);
    }
    // At least one control besides the page must be found, or the loop would leave the controls
    // untested.
    QVERIFY(targets.size() > 1);
    const QString jar = QStringLiteral("/opt/druid libs/druid-1.2.23.jar");
    for (QWidget* target : targets) {
        // Goes into the failure messages. The class name is added because a control may have no
        // object name.
        const QString name = target->objectName() + QLatin1Char(' ') +
                             QString::fromLatin1(target->metaObject()->className());
        // The previous round's drop brought TabSheet1 to the front, so the page under test is
        // shown again.
        m_form->PageControl1->setCurrentWidget(shown);
        m_form->LabeledEdit_FielDir->setText(QStringLiteral("/before.jar"));
        // Line edits first, then text boxes; the second snapshot below uses the same order, so the
        // two lists can be compared directly.
        QStringList textsBefore;
        for (const QLineEdit* field : shown->findChildren<QLineEdit*>())
            textsBefore.append(field->text());
        for (const QPlainTextEdit* text : shown->findChildren<QPlainTextEdit*>())
            textsBefore.append(text->toPlainText());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(jar)});
        const QPoint where = target->rect().center();
        QDragEnterEvent enter(where, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY2(enter.isAccepted(), qPrintable(name));
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(where, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY2(drop.isAccepted(), qPrintable(name));
        QVERIFY2(m_form->LabeledEdit_FielDir->text() == QDir::toNativeSeparators(jar),
                 qPrintable(name));
        QCOMPARE(m_form->PageControl1->currentWidget(), m_form->TabSheet1);
        // Nothing on the page took the file's address as text, or read it as a configuration.
        QStringList textsAfter;
        for (const QLineEdit* field : shown->findChildren<QLineEdit*>())
            textsAfter.append(field->text());
        for (const QPlainTextEdit* text : shown->findChildren<QPlainTextEdit*>())
            textsAfter.append(text->toPlainText());
        QVERIFY2(textsAfter == textsBefore, qPrintable(name));
        // Looks for part of the dropped path itself, beside the comparison with the earlier texts.
        QVERIFY2(!textsAfter.join(QLatin1Char('\n')).contains(QLatin1String("druid libs")),
                 qPrintable(name));
        QCOMPARE(m_messages, QStringList());
    }
}

void TestCommands::exitDuringARunLeavesNoChild()
{
    // Set before the click because the child gets its environment when it starts. This mode keeps
    // the double running, so there is a child to end.
    qputenv("KESTRUNE_DOUBLE_MODE", "forever");
    m_form->LabeledEdit_FielDir->setText(QStringLiteral(KEYTOOL_DOUBLE_JAR));
    m_form->Button4->click();
    // The output proves that the child is up; the long limit leaves time for a JVM to start.
    QTRY_COMPARE_WITH_TIMEOUT(toolOutputIn(m_form->Memo1->toPlainText()),
                              QStringLiteral("started\n"), 20000);
    // The running child has its own copy, so removing the variable now affects only later ones.
    qunsetenv("KESTRUNE_DOUBLE_MODE");
    QProcess* child = m_form->findChild<QProcess*>();
    QVERIFY(child);
    // Kept now, since QProcess gives 0 once the process has ended and the object may go with it.
    const qint64 pid = child->processId();

    m_form->Button1->click();
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->isGenerating());
#ifdef Q_OS_UNIX
    // Signal 0 delivers nothing and only asks whether the process exists. A child that has ended
    // but was not waited for still counts, so -1 also shows that it was reaped.
    QCOMPARE(::kill(pid_t(pid), 0), -1);
#else
    Q_UNUSED(pid);
#endif
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
