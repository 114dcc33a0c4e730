/*
 * Builds the real main window for each test row and compares its geometry, texts, focus order,
 * fonts and accessible names with fixed expectations. init() shows a fresh form and cleanup()
 * destroys it, so a test may change pages, focus or text freely. The configuration page makes its
 * controls when first opened, so a test that looks for them must open that page beforehand. Tests
 * that send keys or read the focus first wait for the window to be active, as there is no focus
 * widget before that. Positions are exact pixels within the parent, so moving a control means
 * changing its row here.
 */
#include "CheckPage.h"
#include "ConfigPage.h"
#include "PlainMessage.h"
#include "Unit1.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

// The main window as laid out: every control where it belongs, with its text.
class TestForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void labelsNameTheirEdits_data();
    void labelsNameTheirEdits();
    void windowAndTabs();
    void tabOrder();
    void configurationPageIsMadeWhenFirstOpened();
    void configPageIsVisitedByTab();
    void passwordIsMaskedWithAShowSwitch();
    void noLabelIsShorterThanItsFont();
    void valuesAndPaneAreFixedWidth_data();
    void valuesAndPaneAreFixedWidth();
#ifdef Q_OS_LINUX
    void valuesAndPaneLookAsInTheFixedWidthCjkFace_data();
    void valuesAndPaneLookAsInTheFixedWidthCjkFace();
#endif
    void keyboardStartsInThePathField();
    void enterPressesGenerate_data();
    void enterPressesGenerate();
    void passwordSwitchWorksFromTheKeyboard();
    void assistiveTechnologyNames_data();
    void assistiveTechnologyNames();
    void windowIsAnnouncedAsAFrame();

private:
    // The configuration page makes its controls when it is first opened.
    void openConfigurationPageOnce();

    // Owns the window and, through it, each control the tests reach by member or by name; no
    // pointer to one may be kept past cleanup().
    std::unique_ptr<TForm1> m_form;
};

void TestForm::openConfigurationPageOnce()
{
    // Opening the page creates its controls; going back to the first page leaves them hidden
    // again, as the visible column of controls_data() expects.
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet3);
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet1);
}

void TestForm::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->showCentred();
    // isVisible(), the fonts' metrics and the final geometry are read by nearly all tests, and
    // they count only once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestForm::cleanup()
{
    m_form.reset();
}

void TestForm::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");

    // The name serves both as the row's title and as the object name to find. The geometry is
    // relative to the named parent, not to the window.
    const auto row = [](const char* name, const char* parent, QRect geometry, const QString& text,
                        bool visible = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << geometry
                            << text << visible;
    };
    // The bar ends at 432 + 19 = 451, the window height that windowAndTabs() checks, so the two
    // have to change together.
    row("StatusBar1", "Form1", {0, 432, 474, 19}, "");
    row("PageControl1", "Form1", {0, 0, 474, 393}, "");
    row("LabeledEdit_FielDir", "GroupBox1", {16, 32, 265, 20}, "");
    row("Button3", "GroupBox1", {297, 29, 75, 25}, "浏览目录");
    row("Button4", "GroupBox1", {378, 29, 75, 25}, "生成");
    row("LabeledEdit_pass", "GroupBox1", {16, 72, 121, 20}, "123456");
    // The three value rows are 40 px apart, at 112, 152 and 192. Each 25 px button starts 2 px
    // above its 20 px edit, which centres it to within a pixel. The button numbers do not follow
    // the rows: Button7, Button5, then Button6.
    row("LabeledEdit1", "GroupBox1", {16, 112, 356, 20}, "");
    row("Button7", "GroupBox1", {378, 110, 75, 25}, "复制");
    row("LabeledEdit2", "GroupBox1", {16, 152, 356, 20}, "");
    row("Button5", "GroupBox1", {378, 150, 75, 25}, "复制");
    row("LabeledEdit3", "GroupBox1", {16, 192, 356, 20}, "");
    row("Button6", "GroupBox1", {378, 190, 75, 25}, "复制");
    row("Label2", "GroupBox1", {16, 218, 48, 12}, "加密内容");
    row("Memo1", "GroupBox1", {16, 234, 437, 113}, "");
    // The configuration page, not on show at the start.
    row("ConfigTarget", "ConfigGroupBox", {16, 32, 240, 20}, "", false);
    row("ConfigKeyPlace", "ConfigGroupBox", {268, 32, 100, 20}, "", false);
    row("ConfigCopy", "ConfigGroupBox", {378, 29, 75, 25}, "复制", false);
    row("ConfigText", "ConfigGroupBox", {16, 74, 437, 190}, "", false);
    // The project version, which the package carries too.
    row("Edit_SoftVer", "Form1", {16, 403, 121, 20}, KESTRUNE_PROJECT_VERSION, false);
    row("Button2", "Form1", {277, 399, 75, 25}, "软件更新");
    row("Button1", "Form1", {367, 399, 75, 25}, "退出");
}

void TestForm::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, visible);

    // Done for every row, as the rows are independent and those of the configuration page would
    // otherwise find no control.
    openConfigurationPageOnce();
    auto* control = m_form->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->parentWidget()->objectName(), parent);
    if (qobject_cast<QLabel*>(control)) {
        // A caption keeps its designed place, width and bottom edge and grows upwards to its
        // font's height (noLabelIsShorterThanItsFont).
        QCOMPARE(control->x(), geometry.x());
        QCOMPARE(control->width(), geometry.width());
        // With Label2, designed at y 218 and 12 px high, the bottom row is 229. In a font 16 px
        // high the label must start at 214 and still end at 229.
        QCOMPARE(control->geometry().bottom(), geometry.bottom());
        QVERIFY(control->height() >= geometry.height());
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    QCOMPARE(control->isVisible(), visible);
    // The text is compared for these four kinds. The status bar, the tab widget and the combo
    // boxes match none of them, so the empty text in their rows is not checked.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        QCOMPARE(edit->text(), text);
    else if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        QCOMPARE(memo->toPlainText(), text);
}

void TestForm::labelsNameTheirEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("caption");
    QTest::newRow("path") << "LabeledEdit_FielDir"
                          << "Druid所在文件目录";
    QTest::newRow("password") << "LabeledEdit_pass"
                              << "MySql数据库密码";
    QTest::newRow("private key") << "LabeledEdit1"
                                 << "privateKey:";
    QTest::newRow("public key") << "LabeledEdit2"
                                << "publicKey:";
    QTest::newRow("encrypted password") << "LabeledEdit3"
                                        << "password:";
    QTest::newRow("configuration target") << "ConfigTarget"
                                          << "配置格式";
    QTest::newRow("configuration") << "ConfigText"
                                   << "配置内容";
    QTest::newRow("key place") << "ConfigKeyPlace"
                               << "公钥放在";
}

void TestForm::labelsNameTheirEdits()
{
    QFETCH(QString, edit);
    QFETCH(QString, caption);
    // Three of the rows name controls of the configuration page, which do not exist before this.
    openConfigurationPageOnce();
    auto* field = m_form->findChild<QWidget*>(edit);
    QVERIFY(field);
    // Its page on show.
    for (QWidget* page = field; page; page = page->parentWidget()) {
        // indexOf() gives -1 for a widget that is not a tab page, so of all the field's ancestors
        // only its page is made current. Without it the label's isVisible() below would be false
        // for fields on another page.
        if (m_form->PageControl1->indexOf(page) >= 0)
            m_form->PageControl1->setCurrentWidget(page);
    }
    QLabel* label = nullptr;
    for (QLabel* candidate : m_form->findChildren<QLabel*>()) {
        // The buddy is what ties a caption to its field; the position is checked separately below.
        // If several labels had the same buddy, the last one found would be used.
        if (candidate->buddy() == field)
            label = candidate;
    }
    QVERIFY2(label, "the edit has a label that names it");
    QCOMPARE(label->text(), caption);
    // The accessible name is checked on the field itself, so the caption also reaches a screen
    // reader that does not follow buddies.
    QCOMPARE(field->accessibleName(), caption);
    // Its bottom edge 3 px above its edit, where the designed 12 px caption ends; as tall as
    // its font's lines, so that no descender is cut off.
    QVERIFY(label->height() >= 12);
    QVERIFY2(label->height() >= label->fontMetrics().height(),
             qPrintable(QStringLiteral("%1 px for a font %2 px high")
                            .arg(label->height())
                            .arg(label->fontMetrics().height())));
    QCOMPARE(label->x(), field->x());
    // bottom() is the last row inside the label, so y - 4 leaves three rows free. For the path
    // field at y 32 the caption ends in row 28, and rows 29 to 31 are empty.
    QCOMPARE(label->geometry().bottom(), field->y() - 4);
    QVERIFY(label->isVisible());
}

void TestForm::windowAndTabs()
{
    // Adjacent string literals join at compile time, so the version macro has to be a string
    // literal; it follows the name with no space.
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Kestrune" KESTRUNE_PROJECT_VERSION));
    QCOMPARE(m_form->size(), QSize(474, 451));
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize()); // not resizable
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(m_form->SoftTitle, QStringLiteral("Kestrune"));
    QCOMPARE(m_form->SoftCode, QStringLiteral("Vornell"));

    QTabWidget* pages = m_form->PageControl1;
    // The numbers in the page members do not follow the tab order: TabSheet3 is the second tab and
    // TabSheet4 the third. Go by the member, not by its number.
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->tabText(0), QStringLiteral("Kestrune"));
    QCOMPARE(pages->tabText(1), QStringLiteral("配置"));
    QCOMPARE(pages->widget(1), m_form->TabSheet3);
    QCOMPARE(pages->tabText(2), QStringLiteral("检查"));
    QCOMPARE(pages->widget(2), m_form->TabSheet4);
    QCOMPARE(pages->tabText(3), QStringLiteral("关于"));
    QCOMPARE(pages->currentWidget(), m_form->TabSheet1);
    QCOMPARE(m_form->GroupBox1->parentWidget(), m_form->TabSheet1);
    // Geometry equals the parent's rect() only if the group starts at 0, 0 and has the page's full
    // size.
    QCOMPARE(m_form->GroupBox1->geometry(), m_form->TabSheet1->rect()); // fills the page
    QCOMPARE(m_form->GroupBox1->title(), QString());

    // The About page shows the maker's address only.
    QCOMPARE(m_form->TabSheet2->findChildren<QWidget*>(), QList<QWidget*>{m_form->Label1});
    QCOMPARE(m_form->Label1->text(), QStringLiteral("www.vornell.com"));
    QCOMPARE(m_form->Label1->pos(), QPoint(184, 152));
    // As designed, grown where the address would otherwise be cut off.
    QVERIFY(m_form->Label1->width() >= 112);
    // The label must be at least 112 px and at least as wide as its text, so the larger of the two
    // governs in a wider font.
    QVERIFY(m_form->Label1->width() >=
            m_form->Label1->fontMetrics().horizontalAdvance(m_form->Label1->text()));
    QCOMPARE(m_form->Label1->font().pixelSize(), 16);
    QVERIFY(m_form->Label1->wordWrap());
    QVERIFY(m_form->Label1->height() >= m_form->Label1->heightForWidth(m_form->Label1->width()));

    QCOMPARE(m_form->font().pixelSize(), 12);
    QCOMPARE(m_form->font().families().first(), QStringLiteral("SimSun"));
    QCOMPARE(m_form->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!m_form->Memo1->isReadOnly());
    // The pane is empty at this point and has nothing to scroll, so a bar shown only when needed
    // would be hidden. It has to be one that stays on.
    QVERIFY(m_form->Memo1->horizontalScrollBar()->isVisible());

    // The configuration page is laid out like the first: a group filling the page (in a
    // scroll area that has nothing to scroll with the key in the file), with all of every
    // control inside it.
    pages->setCurrentWidget(m_form->TabSheet3);
    // A scroll area shows or hides its bars in a queued call, before the page is painted.
    QCoreApplication::processEvents();
    auto* configGroup = m_form->TabSheet3->findChild<QGroupBox*>(QStringLiteral("ConfigGroupBox"));
    auto* configScroll = m_form->TabSheet3->findChild<QScrollArea*>();
    QVERIFY(configGroup && configScroll);
    QCOMPARE(configScroll->geometry(), m_form->TabSheet3->rect());
    QCOMPARE(configGroup->geometry(), configScroll->viewport()->rect());
    // A viewport as large as the page means that neither a frame nor a scroll bar takes any room,
    // so the group inside it gets the same area as GroupBox1 on the first page.
    QCOMPARE(configScroll->viewport()->size(), m_form->TabSheet3->size());
    QCOMPARE(m_form->TabSheet3->size(), m_form->TabSheet1->size());
    for (QWidget* control : configGroup->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(configGroup->rect().contains(control->geometry()),
                 qPrintable(control->objectName()));
    // Checked again after the page was opened: the controls made then must not make the window
    // grow.
    QCOMPARE(m_form->size(), QSize(474, 451));

    // Centred on its screen.
    const QRect screen = m_form->screen()->availableGeometry();
    // Both centres are rounded to whole pixels, so they may differ by one even when the window is
    // placed correctly.
    QVERIFY(qAbs(m_form->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(m_form->geometry().center().y() - screen.center().y()) <= 1);
}

void TestForm::tabOrder()
{
    // Walking the focus chain meets the tab stops in the designed order.
    const QStringList expected{
        "Button1",        "Button2",    "PageControl1",     "Button3",        "LabeledEdit_FielDir",
        "Memo1",          "Button4",    "LabeledEdit_pass", "LabeledEdit1",   "LabeledEdit2",
        "LabeledEdit3",   "Button5",    "Button6",          "Button7",        "ConfigTarget",
        "ConfigKeyPlace", "ConfigText", "ConfigCopy",       "ConfigWriteFile"};
    // The last five names belong to the configuration page and enter the focus chain only once it
    // has been made.
    openConfigurationPageOnce();
    QStringList walked;
    QWidget* widget = m_form->Button1;
    // The focus chain is a ring that starts and ends at Button1, so the test comes at the end;
    // checked first, it would stop before the first step.
    do {
        // The chain also holds labels, containers and other widgets that are not listed; they are
        // passed over. A new tab stop is therefore noticed here only once its name is added to
        // expected.
        if (expected.contains(widget->objectName()) && !walked.contains(widget->objectName()))
            walked.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != m_form->Button1);
    QCOMPARE(walked, expected);
}

void TestForm::configurationPageIsMadeWhenFirstOpened()
{
    // The page widget exists from the start, but it is empty. showValues() below must therefore
    // keep the values until there is a text box to show them in.
    QVERIFY(m_form->TabSheet3->findChildren<QWidget*>().isEmpty());
    // A set verified before the page was ever opened is what it shows.
    m_form->TabSheet3->showValues(QStringLiteral("PUBLIC"), QStringLiteral("PASSWORD"));

    m_form->PageControl1->setCurrentWidget(m_form->TabSheet3);
    auto* group = m_form->TabSheet3->findChild<QGroupBox*>(QStringLiteral("ConfigGroupBox"));
    auto* text = m_form->TabSheet3->findChild<QPlainTextEdit*>(QStringLiteral("ConfigText"));
    QVERIFY(group && text);
    // Laid out before it is painted.
    QCOMPARE(group->size(), m_form->TabSheet3->size());
    QVERIFY(text->isVisible());
    QVERIFY2(text->toPlainText().contains(QStringLiteral("PUBLIC")),
             qPrintable(text->toPlainText()));
    QVERIFY(text->toPlainText().contains(QStringLiteral("PASSWORD")));

    // Made once: going away and back keeps the same controls.
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet1);
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet3);
    // The list must hold this one text box and the very same pointer: a second set of controls, or
    // a rebuilt one, would fail.
    QCOMPARE(m_form->TabSheet3->findChildren<QPlainTextEdit*>(QStringLiteral("ConfigText")),
             QList<QPlainTextEdit*>{text});
    QVERIFY(text->isVisible());
}

void TestForm::configPageIsVisitedByTab()
{
    // With a set shown, so that the copy button takes focus too.
    m_form->TabSheet3->showValues(QStringLiteral("PUBLIC"), QStringLiteral("PASSWORD"));
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet3);
    m_form->activateWindow();
    // Keys are sent to QApplication::focusWidget(), which is null while no window of the
    // application is active.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // A QTabWidget passes its focus on to its tab bar, so the walk starts at the tabs and the
    // first Tab goes into the page.
    m_form->PageControl1->setFocus(Qt::TabFocusReason);

    // From the tabs through the page and on to the form's buttons: the first page's hidden
    // controls are passed over, and Tab leaves the text instead of going into it.
    QStringList visited;
    // Six presses for six stops. Each goes to the widget that has the focus at that moment, so a
    // control that kept Tab for itself would appear twice in the list.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    // The controls of a key kept apart are hidden with the key in the file.
    QCOMPARE(visited, (QStringList{"ConfigTarget", "ConfigKeyPlace", "ConfigText", "ConfigCopy",
                                   "ConfigWriteFile", "Button1"}));
}

void TestForm::passwordIsMaskedWithAShowSwitch()
{
    QLineEdit* password = m_form->LabeledEdit_pass;
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    auto* toggle = password->findChild<QAction*>(QStringLiteral("LabeledEdit_passVisibility"));
    QVERIFY(toggle);
    // Being a child of the field is not enough: an action has to be added to the widget to be
    // shown in it and for its shortcut to work there.
    QVERIFY(password->actions().contains(toggle));
    // Two triggers go to shown and back to masked, so the switch follows its own state and leaves
    // the text as it was.
    toggle->trigger();
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    toggle->trigger();
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(password->text(), QStringLiteral("123456"));
}

void TestForm::noLabelIsShorterThanItsFont()
{
    // "MySql" must not read "MvSal": the captions hold their descenders.
    const QList<QLabel*> labels = m_form->findChildren<QLabel*>();
    // Keeps the loop from passing on an empty list. Five captions of edits, Label2 and Label1 make
    // seven before the configuration page has been opened.
    QVERIFY(labels.size() >= 7);
    for (const QLabel* label : labels) {
        QVERIFY2(label->height() >= label->fontMetrics().height(),
                 qPrintable(QStringLiteral("%1 (%2) is %3 px high, its font %4 px")
                                .arg(label->objectName(), label->text())
                                .arg(label->height())
                                .arg(label->fontMetrics().height())));
    }
}

void TestForm::valuesAndPaneAreFixedWidth_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("private key") << "LabeledEdit1";
    QTest::newRow("public key") << "LabeledEdit2";
    QTest::newRow("encrypted password") << "LabeledEdit3";
    QTest::newRow("pane") << "Memo1";
}

void TestForm::valuesAndPaneAreFixedWidth()
{
    QFETCH(QString, name);
    auto* widget = m_form->findChild<QWidget*>(name);
    QVERIFY(widget);
    // Base64's look-alikes take the same room, as in a fixed-width face; the text's size is
    // the window's.
    const QFontMetrics metrics = widget->fontMetrics();
    for (const QChar c : QStringLiteral("lI1O0mW+/="))
        QCOMPARE(metrics.horizontalAdvance(c), metrics.horizontalAdvance(QLatin1Char('i')));
    // Changing the family for these widgets must not change the size set in the window's font, 12
    // px as well.
    QCOMPARE(widget->font().pixelSize(), 12);
}

#ifdef Q_OS_LINUX
void TestForm::valuesAndPaneLookAsInTheFixedWidthCjkFace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const QString key = QStringLiteral("MIIBVQIBADANBgkqhkiG9w0BAQEFAASCAT8wggE7AgEAAkEAl1Il0O+/=");
    // The no-break space is written as an escape because in the source it would look like an
    // ordinary space.
    const QString mixed = QStringLiteral("privateKey:私钥，（公钥）“加密” ¥ é → ─ \u00a0‑₩␣");
    const QString error =
        QStringLiteral("Exception in thread \"main\" 密码太长: ~!@#$%^&*_{}|<>?`");
    // One value field and the pane stand for both kinds of widget, a line edit and a multi-line
    // text box, each with the same three texts.
    for (const char* name : {"LabeledEdit1", "Memo1"}) {
        QTest::addRow("%s, key", name) << name << key;
        QTest::addRow("%s, Chinese and symbols", name) << name << mixed;
        QTest::addRow("%s, error", name) << name << error;
    }
}

// Draws the same text with the widget's font and with the named face and compares the images, so
// substitutions for single characters show up as well as a wrong family.
void TestForm::valuesAndPaneLookAsInTheFixedWidthCjkFace()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    auto* widget = m_form->findChild<QWidget*>(name);
    QVERIFY(widget);
    // Debian's Noto Sans Mono CJK SC is the look on Linux: Latin, Chinese, symbols and
    // line height are drawn to the pixel as that face draws them.
    const auto font = [](const QString& family) {
        QFont font(family);
        font.setPixelSize(12);
        return font;
    };
    const QFont face = font(QStringLiteral("Noto Sans Mono CJK SC"));
    // Qt silently substitutes another font for a missing family. QFontInfo names the one really
    // found, so the test stops here rather than compare with the wrong face.
    QCOMPARE(QFontInfo(face).family(), face.family());
    // Takes the font as its one argument, so the images differ through the font alone: same text,
    // same size of image, same starting points.
    const auto draw = [&text](const QFont& font) {
        QImage image(640, 40, QImage::Format_RGB32);
        // A new QImage holds uninitialised memory; without the fill, two drawings could differ
        // outside the text.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        // The y given to drawText() is the baseline, so the ascent is added to keep the first line
        // inside the image.
        painter.drawText(2, QFontMetrics(font).ascent() + 2, text);
        // The second copy lies one line spacing lower, so a font with the right glyphs but another
        // line height still gives a different image.
        painter.drawText(2, QFontMetrics(font).lineSpacing() + QFontMetrics(font).ascent() + 2,
                         text);
        return image;
    };
    // As in the designed SimSun, Latin is half as wide as a Chinese character.
    const QFontMetrics metrics = widget->fontMetrics();
    for (const QChar c : QStringLiteral("私钥加密"))
        QCOMPARE(metrics.horizontalAdvance(c), 2 * metrics.horizontalAdvance(QLatin1Char('i')));
    const QImage drawn = draw(widget->font());
    // Shows that the comparison can fail: another fixed-width face must give a different image,
    // which two blank ones or two sets of missing-glyph boxes would not.
    QVERIFY(drawn != draw(font(QStringLiteral("DejaVu Sans Mono"))));
    QCOMPARE(drawn, draw(face));
}
#endif

void TestForm::keyboardStartsInThePathField()
{
    // The form gives the focus to the path field, but focusWidget() reports it only once the
    // window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), m_form->LabeledEdit_FielDir);
}

void TestForm::enterPressesGenerate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    // Qt has two codes: Key_Return for the main key and Key_Enter for the one on the keypad. A
    // handler that knew only one would fail a row.
    QTest::newRow("path, Return") << "LabeledEdit_FielDir" << int(Qt::Key_Return);
    QTest::newRow("password, Return") << "LabeledEdit_pass" << int(Qt::Key_Return);
    QTest::newRow("path, keypad Enter") << "LabeledEdit_FielDir" << int(Qt::Key_Enter);
}

void TestForm::enterPressesGenerate()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QStringList messages;
    // The observer holds a reference to the local list, so it must be taken off before this
    // function returns. That happens right after the key press and before the next QCOMPARE, which
    // returns at once on failure.
    PlainMessage::setObserver([&](const QString& text) { messages.append(text); });
    // With no path, Generate answers with its request for one: proof that it was pressed.
    m_form->LabeledEdit_FielDir->clear();
    int pressed = 0;
    // Counts the clicks, so that a key press handled both by the field and by a default button
    // would show as 2.
    connect(m_form->Button4, &QPushButton::clicked, this, [&] { ++pressed; });
    auto* edit = m_form->findChild<QLineEdit*>(field);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key(key));
    PlainMessage::setObserver({});
    QCOMPARE(pressed, 1);
    QCOMPARE(messages, QStringList{QStringLiteral("请先指定druid-xxxx.jar 文件路径")});

    // Enter elsewhere does not.
    m_form->LabeledEdit1->setFocus();
    QTest::keyClick(m_form->LabeledEdit1, Qt::Key(key));
    QCOMPARE(pressed, 1);
}

void TestForm::passwordSwitchWorksFromTheKeyboard()
{
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QLineEdit* password = m_form->LabeledEdit_pass;
    auto* toggle = password->findChild<QAction*>(QStringLiteral("LabeledEdit_passVisibility"));
    QVERIFY(toggle);
    QCOMPARE(toggle->text(), QStringLiteral("显示密码"));
    QVERIFY2(toggle->toolTip().contains(QStringLiteral("Ctrl+H")), qPrintable(toggle->toolTip()));

    // The shortcut belongs to an action of this field, so the field is focused in an active window
    // before the keys are sent.
    password->setFocus();
    QTest::keyClick(password, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    // The text tells what the next press will do: it says hide while the password shows and show
    // while it is masked, so it changes along with the echo mode.
    QCOMPARE(toggle->text(), QStringLiteral("隐藏密码"));
    QVERIFY(toggle->toolTip().startsWith(QStringLiteral("隐藏密码")));
    QTest::keyClick(password, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(toggle->text(), QStringLiteral("显示密码"));
    // The password itself is untouched by the keys.
    QCOMPARE(password->text(), QStringLiteral("123456"));
}

void TestForm::assistiveTechnologyNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");
    // The role is stored as int, a type QVariant already knows, so the enum needs no meta-type
    // declaration.
    QTest::addColumn<int>("role");
    QTest::newRow("copy private key") << "Button7"
                                      << "复制 privateKey" << int(QAccessible::Button);
    QTest::newRow("copy public key") << "Button5"
                                     << "复制 publicKey" << int(QAccessible::Button);
    QTest::newRow("copy password") << "Button6"
                                   << "复制 password" << int(QAccessible::Button);
    QTest::newRow("path") << "LabeledEdit_FielDir"
                          << "Druid所在文件目录" << int(QAccessible::EditableText);
    // The one hidden field among the rows; the last check of assistiveTechnologyNames() therefore
    // expects it to be reported as read-only, and the path field as editable.
    QTest::newRow("version") << "Edit_SoftVer"
                             << "版本" << int(QAccessible::EditableText);
}

void TestForm::assistiveTechnologyNames()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    QFETCH(int, role);
    auto* widget = m_form->findChild<QWidget*>(name);
    QVERIFY(widget);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), accessibleName);
    QCOMPARE(int(face->role()), role);
    // The copy buttons all read the same on screen, so the accessible name and the tooltip have to
    // say which value each of them copies.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->toolTip(), accessibleName);
        QCOMPARE(button->text(), QStringLiteral("复制")); // what the eye reads stays
    }
    // Only fields meant for typing say they can be typed in.
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        QCOMPARE(bool(face->state().readOnly), edit->isHidden());
}

void TestForm::windowIsAnnouncedAsAFrame()
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(m_form.get());
    // The name must equal the window's title, so a changed title has to reach assistive technology
    // as well.
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), m_form->windowTitle());

    // The password's switch, a button inside the field, is named after what it does next.
    QLineEdit* password = m_form->LabeledEdit_pass;
    auto* toggle = password->findChild<QAction*>(QStringLiteral("LabeledEdit_passVisibility"));
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(password);
    QVERIFY(field);
    // Looks the button up again at each call and asks it for its present name, so a name kept from
    // before the trigger would be noticed.
    const auto switchName = [&]() -> QString {
        for (int i = 0; i < field->childCount(); ++i) {
            // child() can return null, so the pointer is tested before use.
            QAccessibleInterface* child = field->child(i);
            // A switch: Qt reports it as a check box, checked while the password shows.
            if (child && qobject_cast<QToolButton*>(child->object()))
                return child->text(QAccessible::Name);
        }
        // Returned as a name, so that a missing button shows up in the comparison's failure
        // message.
        return QStringLiteral("(no button in the field)");
    };
    QCOMPARE(switchName(), QStringLiteral("显示密码"));
    // Triggers the action, not the button: the name has to follow the action's state whichever way
    // it was changed.
    toggle->trigger();
    QCOMPARE(switchName(), QStringLiteral("隐藏密码"));
}

// The form's widgets, fonts and focus need a full QApplication, which this main creates.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
