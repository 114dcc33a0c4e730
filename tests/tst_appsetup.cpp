/*
 * Checks application start-up and the program's own look from the outside, through grabbed pixels,
 * palettes, fonts and texts. The drawing tests share one order: setUpApplication, then
 * trySetStyle, then a TForm1 that is shown and waited for before anything is measured. Style,
 * palette and message observer belong to the whole process, so cleanup puts them back between
 * tests. Several tests turn the application's palette dark once the window is up and expect the
 * look to hold. Expected colours come from the look's own table through lookColour, while the
 * functions ending in _data supply the rows for the test they are named after.
 */
#include "ApplicationSetup.h"
#include "ConfigPage.h"
#include "CoreDumps.h"
#include "DesignFont.h"
#include "ImageContrast.h"
#include "PlainMessage.h"
#include "Unit1.h"
#include "style/SapphireKamriStyle.h"
#include "style/StyleColours.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

// addColumn and QFETCH identify a column's type by its metatype, so the enumeration is declared as
// one before the tables use it.
Q_DECLARE_METATYPE(StyleColour)

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

// Near-white text on dark grey, as a dark desktop theme gives.
QPalette darkSystemPalette()
{
    // The two arguments are the button and window colours. The constructor derives the other roles
    // from them, and the lines below replace the ones that matter for text.
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35));
    // setColor without a colour group sets active, inactive and disabled alike, so disabled text
    // is near-white as well.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        dark.setColor(role, QColor(0xee, 0xee, 0xec));
    dark.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    return dark;
}

// Expected values are asked of the look by name, so a test checks that the right named colour
// reaches the screen, not which RGB value it has. The result is used at once, so the default
// style's name has to be one StyleColours knows.
QColor lookColour(StyleColour name)
{
    return StyleColours::of(QString::fromLatin1(DefaultStyleName))->colour(name);
}

// A point of a widget's area; negative coordinates count from its right or bottom edge.
QPoint pointIn(const QRect& area, QPoint point)
{
    // In an area 100 wide and 26 high whose corner is at (10, 20), the point (4, -2) gives (14,
    // 44), since 20 + 26 - 2 = 44. Zero is the first column or row and -1 the last.
    return area.topLeft() + QPoint(point.x() < 0 ? area.width() + point.x() : point.x(),
                                   point.y() < 0 ? area.height() + point.y() : point.y());
}

// Each channel is judged by itself and alpha is left out. With tolerance 2, a red of 102 passes
// for 100 and 103 does not; tolerance 0 demands the exact colour.
bool near(QColor actual, QColor expected, int tolerance)
{
    return qAbs(actual.red() - expected.red()) <= tolerance &&
           qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. It treats cleanup as the step
// after each test, and a slot ending in _data as the table of the slot it is named after, so these
// names must stay in step.
class TestAppSetup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void namedStyleApplies();
    void missingStyleIsReportedAndStartGoesOn();
    void windowCarriesTheProgramIcon();
    void coreDumpsAreOff();
    void qtsOwnTextsAreChinese();
    void dialogsUseTheWindowsFont();
    void readableUnderADarkSystemPalette_data();
    void readableUnderADarkSystemPalette();
    void windowIsDrawnInTheLooksColours_data();
    void windowIsDrawnInTheLooksColours();
    void keyboardFocusAlsoFramesTheText_data();
    void keyboardFocusAlsoFramesTheText();
    void textsAreInTheLooksColours_data();
    void textsAreInTheLooksColours();
    void tipsAndMessagesKeepTheLooksColours();
    void controlsFusionDrawsKeepTheLooksPalette();

private:
    // Read when the test object is made, after the application exists and before any test has run,
    // so it holds the palette the program started with.
    QPalette m_systemPalette = QGuiApplication::palette();
    // The name is kept, not the pointer: QApplication owns its style and deletes it when another
    // one is set.
    QString m_systemStyle = QApplication::style()->name();
};

// Runs after every test and every table row, also after a failed one. The observers set in the
// tests capture a local list by reference, so the observer has to go before anything can report a
// message again.
void TestAppSetup::cleanup()
{
    PlainMessage::setObserver({});
    // A new style object is made each time, because setStyle takes ownership of what it is given.
    QApplication::setStyle(QStyleFactory::create(m_systemStyle));
    // Set after the style, so the saved palette is what remains whatever the change of style did
    // to it.
    QApplication::setPalette(m_systemPalette);
}

// A style that is found must be applied without any message, so the recorded list has to stay
// empty.
void TestAppSetup::namedStyleApplies()
{
    QStringList messages;
    PlainMessage::setObserver([&](const QString& text) { messages.append(text); });
    QVERIFY(trySetStyle(*qApp, QString::fromLatin1(DefaultStyleName)));
    QCOMPARE(messages, QStringList());
    // The cast gives null for any other style class, so it is verified before baseStyle is called
    // on it.
    const auto* style = qobject_cast<SapphireKamriStyle*>(QApplication::style());
    QVERIFY(style);
    // Over Fusion, the same on every platform.
    QCOMPARE(style->baseStyle()->name(), QStringLiteral("fusion"));

    // Drawn by the style alone: no style sheet, neither the application's nor a widget's.
    TForm1 form;
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(qApp->styleSheet(), QString());
    // findChildren goes down through all levels, so controls nested in tabs and groups are checked
    // too. The failure text names the widget by its object name.
    for (const QWidget* widget : form.findChildren<QWidget*>())
        QVERIFY2(widget->styleSheet().isEmpty(), qPrintable(widget->objectName()));
}

void TestAppSetup::missingStyleIsReportedAndStartGoesOn()
{
    // Done before the observer is set, so the list compared below holds only what trySetStyle
    // reports.
    setUpApplication(*qApp);
    QStringList messages;
    PlainMessage::setObserver([&](const QString& text) { messages.append(text); });
    // The pointer is compared afterwards, not the name: a failed call must leave the very same
    // style object in place, not a new one of the same kind.
    const QStyle* before = QApplication::style();
    QVERIFY(!trySetStyle(*qApp, QStringLiteral("No Such Style")));
    QCOMPARE(messages, QStringList{QStringLiteral("Style 'No Such Style' not found")});
    QCOMPARE(QApplication::style(), before);
    QCOMPARE(qApp->styleSheet(), QString());

    // Start-up goes on in the system look.
    TForm1 form;
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The two literals are joined by the compiler, so the version follows the name without a
    // space: version 1.2.3 would give "Kestrune1.2.3".
    QCOMPARE(form.windowTitle(), QStringLiteral("Kestrune" KESTRUNE_PROJECT_VERSION));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kestrune"));
}

void TestAppSetup::windowCarriesTheProgramIcon()
{
    setUpApplication(*qApp);
    // Desktops use this name to match a window with its desktop entry, and through it with an icon
    // and a launcher. It is given without the .desktop ending.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("kestrune"));

    TForm1 form;
    // The window's icon must offer each size itself, so that none has to be scaled from another.
    const QList<QSize> sizes = form.windowIcon().availableSizes();
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        const QString name = QStringLiteral(":/icons/kestrune-%1.png").arg(size);
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(name));
        // Built in and drawn for that size: the key in the middle is opaque, the rounded
        // corner is not.
        const QImage image(name);
        // A resource that is absent or unreadable gives a null image of size 0 by 0, so the test
        // stops here before any pixel is read.
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        QVERIFY2(qAlpha(image.pixel(0, 0)) < 255, qPrintable(name));
    }
}

// The limits hold for the whole process and cleanup does not raise them again, so the tests that
// run after this one also run without core dumps.
void TestAppSetup::coreDumpsAreOff()
{
#ifdef Q_OS_UNIX
    disableCoreDumps();
    // Starts as zeros, which would look like the wanted result if the call failed, so the return
    // value is checked before the limits.
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &limit), 0);
    QCOMPARE(limit.rlim_cur, rlim_t(0));
    // With the hard limit at zero too, a process without privileges cannot raise the soft limit
    // again.
    QCOMPARE(limit.rlim_max, rlim_t(0));
#ifdef Q_OS_LINUX
    // Linux does not enforce the size limit when it pipes a core dump to a handler program, so the
    // process must also be marked as not dumpable.
    QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
#endif
#else
    QSKIP("nothing is changed on this platform");
#endif
}

// Takes three places where Qt supplies the words itself: a standard button, a line edit's context
// menu and the title of a file dialog. Each is made after the set-up, which has to come first for
// the texts to be translated.
void TestAppSetup::qtsOwnTextsAreChinese()
{
    // Whatever the locale: the tests run under C.
    setUpApplication(*qApp);

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrune"), QStringLiteral("x"),
                    QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));

    QLineEdit edit(QStringLiteral("text"));
    // The caller owns this menu. Declared after the line edit, it is also destroyed before it.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    // The filter below accepts "全选" or "全选(&A)", alone or followed by a tab and the shortcut, and
    // wants exactly one such entry.
    QStringList actions;
    for (const QAction* action : menu->actions())
        actions.append(action->text());
    // "全选\tCtrl+A": the text, then the shortcut.
    QVERIFY2(actions.filter(QRegularExpression(QStringLiteral("^全选(\\(&A\\))?(\\t|$)"))).size() ==
                 1,
             qPrintable(actions.join(QLatin1Char('|'))));
    // Rules out an English entry left beside the Chinese one, which the count above would not
    // notice.
    QVERIFY2(!actions.join(QString()).contains(QStringLiteral("Select All")),
             qPrintable(actions.join(QLatin1Char('|'))));

    QFileDialog dialog;
    // A native dialog brings the platform's own words; Qt's texts can only be checked in the
    // dialog Qt draws.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // No title is set, so Qt picks its default from the accept mode and the file mode. Opening an
    // existing file gives the word checked below, while choosing a directory or saving would give
    // another.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("打开"));
}

void TestAppSetup::dialogsUseTheWindowsFont()
{
    setUpApplication(*qApp);
    TForm1 form;
    QMessageBox box;
    // Only the list of families is compared, so the size passed to designFont plays no part here.
    QCOMPARE(QApplication::font().families(), designFont(12).families());
    // QFontInfo tells which font was really found for a request. Comparing its answers shows that
    // box and window are drawn alike, even where the first family in the list is not installed.
    QCOMPARE(QFontInfo(box.font()).family(), QFontInfo(form.font()).family());
    QCOMPARE(QFontInfo(box.font()).pixelSize(), QFontInfo(form.font()).pixelSize());
    QVERIFY(QApplication::font().families().contains(QStringLiteral("WenQuanYi Micro Hei")));
}

void TestAppSetup::readableUnderADarkSystemPalette_data()
{
    // False sets the dark palette before the set-up, true only once the window is on the screen.
    QTest::addColumn<bool>("darkAfterStart");
    QTest::newRow("dark from the start") << false;
    // A desktop switched to dark while the program runs.
    QTest::newRow("dark while running") << true;
}

// Grabs the whole window once and measures the contrast in one area after another, so a text that
// vanishes into its background fails with its name and place.
void TestAppSetup::readableUnderADarkSystemPalette()
{
    QFETCH(bool, darkAfterStart);
    const QPalette dark = darkSystemPalette();

    if (!darkAfterStart)
        QApplication::setPalette(dark);
    setUpApplication(*qApp);
    QVERIFY(trySetStyle(*qApp, QString::fromLatin1(DefaultStyleName)));
    TForm1 form;
    // The fields, the pane and the status bar are given text so that there is something to measure
    // in them.
    form.LabeledEdit_FielDir->setText(QStringLiteral("/opt/druid/druid-1.2.23.jar"));
    for (QLineEdit* value : {form.LabeledEdit1, form.LabeledEdit2, form.LabeledEdit3})
        value->setText(QStringLiteral("MIIBVQIBADANBgkqhkiG9w0BAQEFAASCAT8w"));
    form.Memo1->setPlainText(QStringLiteral("privateKey:MIIBVQIBADANBgkqhkiG9w0BAQEFAASCAT8w"));
    form.StatusBar1->showMessage(QStringLiteral("完成"));
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (darkAfterStart) {
        QApplication::setPalette(dark);
        QCoreApplication::processEvents(); // the change reaches the widgets
    }
    // grab renders the form with its children into a picture, so another window lying over it on
    // the screen does not matter.
    const QImage picture = form.grab().toImage();
    QVERIFY(!picture.isNull());

    QList<std::pair<QString, QRect>> areas;
    // Gives a widget's area in the form's coordinates, which are those of the picture. Without a
    // second argument the part is a null rectangle and the whole widget is taken.
    const auto areaOf = [&](QWidget* widget, QRect part = {}) {
        const QRect rect = part.isNull() ? widget->rect() : part;
        return QRect(widget->mapTo(&form, rect.topLeft()), rect.size());
    };
    for (QLabel* label : form.GroupBox1->findChildren<QLabel*>())
        areas.append({label->text(), areaOf(label)});
    for (QLineEdit* field :
         {form.LabeledEdit_FielDir, form.LabeledEdit1, form.LabeledEdit2, form.LabeledEdit3})
        areas.append({field->objectName(), areaOf(field)});
    // Dots and icon are measured apart, so that strong contrast in one half cannot hide a faint
    // other half. The second half takes the remainder: a width of 101 splits into 50 and 51, and
    // no column is lost.
    QLineEdit* password = form.LabeledEdit_pass;
    const int half = password->width() / 2;
    areas.append(
        {QStringLiteral("password dots"), areaOf(password, {0, 0, half, password->height()})});
    areas.append({QStringLiteral("eye icon"),
                  areaOf(password, {half, 0, password->width() - half, password->height()})});
    // Only the upper left corner, where the single line of text starts.
    areas.append({QStringLiteral("pane"), areaOf(form.Memo1, {0, 0, 200, 40})});
    areas.append({QStringLiteral("status bar"), areaOf(form.StatusBar1)});
    for (QPushButton* button : form.findChildren<QPushButton*>())
        areas.append({button->objectName(), areaOf(button)});

    for (const auto& [name, area] : areas) {
        // Exactly 4.5 still passes. The message adds the area's corner, which helps to find labels
        // that share a text.
        const double contrast = inkContrast(picture, area);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: contrast %2 at %3,%4")
                                                 .arg(name)
                                                 .arg(contrast, 0, 'f', 2)
                                                 .arg(area.x())
                                                 .arg(area.y())));
    }
}

void TestAppSetup::windowIsDrawnInTheLooksColours_data()
{
    // A control of the window in a state, a point of it, the colour the look has there and how
    // far the gradient's steps may be from it.
    QTest::addColumn<QString>("control");
    // Empty for the control at rest, otherwise one of the words the test compares with: hover,
    // pressed, disabled or focus. A misspelt word would leave the control at rest.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<StyleColour>("colour");
    QTest::addColumn<int>("tolerance");

    // The outermost column and the one beside it. A focus ring two pixels wide needs both in its
    // colour, which is why the focus rows come in pairs.
    const QPoint leftEdge(0, 12);
    const QPoint secondColumn(1, 12);
    QTest::newRow("button border") << "Button4"
                                   << "" << leftEdge << StyleColour::AccentDeep << 0;
    QTest::newRow("button top") << "Button4"
                                << "" << QPoint(4, 1) << StyleColour::AccentTop << 2;
    // Measured from the bottom: in a button 26 high, -2 is row 24 of rows 0 to 25. It mirrors row
    // 1 at the top, both just inside the border.
    QTest::newRow("button bottom") << "Button4"
                                   << "" << QPoint(4, -2) << StyleColour::Accent << 2;
    QTest::newRow("hovered button top") << "Button4"
                                        << "hover" << QPoint(4, 1) << StyleColour::HoverTop << 2;
    QTest::newRow("hovered button bottom") << "Button4"
                                           << "hover" << QPoint(4, -2) << StyleColour::Hover << 2;
    // Taken halfway down with tolerance 0, so a gradient that differs from this colour there would
    // fail.
    QTest::newRow("pressed button") << "Button4"
                                    << "pressed" << QPoint(4, 12) << StyleColour::AccentDeep << 0;
    QTest::newRow("disabled button") << "Button4"
                                     << "disabled" << QPoint(4, 12) << StyleColour::Tab << 0;
    QTest::newRow("disabled button border")
        << "Button4"
        << "disabled" << leftEdge << StyleColour::GroupBorder << 0;
    // Two pixels wide: seen at a glance.
    QTest::newRow("focused button") << "Button4"
                                    << "focus" << leftEdge << StyleColour::Focus << 0;
    QTest::newRow("focused button, inner") << "Button4"
                                           << "focus" << secondColumn << StyleColour::Focus << 0;
    QTest::newRow("field border") << "LabeledEdit1"
                                  << "" << QPoint(0, 10) << StyleColour::FieldBorder << 0;
    // The third column from the right, well away from the left edge with its border and the start
    // of the text.
    QTest::newRow("field") << "LabeledEdit1"
                           << "" << QPoint(-3, 10) << StyleColour::Field << 0;
    QTest::newRow("focused field border") << "LabeledEdit1"
                                          << "focus" << QPoint(0, 10) << StyleColour::Accent << 0;
    // A disabled field takes the colour the group around it has, so only its border sets it apart.
    QTest::newRow("disabled field") << "LabeledEdit1"
                                    << "disabled" << QPoint(-3, 10) << StyleColour::Page << 0;
    QTest::newRow("pane border") << "Memo1"
                                 << "" << QPoint(0, 50) << StyleColour::FieldBorder << 0;
    QTest::newRow("pane") << "Memo1"
                          << "" << QPoint(-30, 50) << StyleColour::Field << 0;
    QTest::newRow("focused pane border") << "Memo1"
                                         << "focus" << QPoint(0, 50) << StyleColour::Accent << 0;
    QTest::newRow("disabled pane") << "Memo1"
                                   << "disabled" << QPoint(-30, 50) << StyleColour::Page << 0;
    QTest::newRow("group border") << "GroupBox1"
                                  << "" << QPoint(0, 100) << StyleColour::GroupBorder << 0;
    QTest::newRow("group") << "GroupBox1"
                           << "" << QPoint(4, 100) << StyleColour::Page << 0;
    QTest::newRow("status bar") << "StatusBar1"
                                << "" << QPoint(-3, 9) << StyleColour::Accent << 0;
    // The form's own background, at a point that no control may cover.
    QTest::newRow("form") << "Form1"
                          << "" << QPoint(5, 400) << StyleColour::Surface << 0;
    // The tabs: the first is selected; their boxes start 2 pixels in, 3 down.
    QTest::newRow("selected tab") << "tab 0"
                                  << "" << QPoint(5, 15) << StyleColour::Accent << 0;
    QTest::newRow("selected tab border") << "tab 0"
                                         << "" << QPoint(2, 15) << StyleColour::AccentDeep << 0;
    // The rows for "tab 1" rely on the window opening with the first tab selected.
    QTest::newRow("tab") << "tab 1"
                         << "" << QPoint(5, 15) << StyleColour::Tab << 0;
    QTest::newRow("tab border") << "tab 1"
                                << "" << QPoint(2, 15) << StyleColour::FieldBorder << 0;
    QTest::newRow("hovered tab") << "tab 1"
                                 << "hover" << QPoint(5, 15) << StyleColour::TabHover << 0;
    // On a focused tab the ring takes the place of the border in column 2 and goes on into column
    // 3.
    QTest::newRow("focused tab") << "tab 0"
                                 << "focus" << QPoint(2, 15) << StyleColour::Focus << 0;
    QTest::newRow("focused tab, inner") << "tab 0"
                                        << "focus" << QPoint(3, 15) << StyleColour::Focus << 0;
}

// Puts one control into one state, grabs the window and compares a single pixel. Tabs are not
// widgets of their own, so the tab bar stands for them, with the tab's rectangle as the area.
void TestAppSetup::windowIsDrawnInTheLooksColours()
{
    QFETCH(QString, control);
    QFETCH(QString, state);
    QFETCH(QPoint, point);
    QFETCH(StyleColour, colour);
    QFETCH(int, tolerance);

    setUpApplication(*qApp);
    QVERIFY(trySetStyle(*qApp, QString::fromLatin1(DefaultStyleName)));
    TForm1 form;
    form.showCentred();
    // Waits for the window to be active, not just visible, because a widget gets keyboard focus
    // only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // A desktop switched to dark while the program runs changes none of it.
    QApplication::setPalette(darkSystemPalette());
    QCoreApplication::processEvents();

    QTabBar* tabs = form.PageControl1->tabBar();
    QWidget* widget = tabs;
    QRect area;
    if (control.startsWith(QLatin1String("tab "))) {
        // "tab 1" without its first four characters leaves "1", the index.
        const int index = control.mid(4).toInt();
        area = tabs->tabRect(index);
        if (state == QLatin1String("hover")) {
            // Where the pointer is, as the tab bar tracks it.
            QTest::mouseMove(tabs, area.center());
            QVERIFY(QTest::qWaitFor([&] { return tabs->tabAt(area.center()) == index; }));
        }
    } else {
        // findChild looks only below the form, so the form itself has to be picked by hand.
        widget = control == QLatin1String("Form1") ? &form : form.findChild<QWidget*>(control);
        QVERIFY(widget);
        area = widget->rect();
    }
    if (state == QLatin1String("focus")) {
        widget->setFocus(Qt::TabFocusReason);
        QVERIFY(QTest::qWaitFor([&] { return widget->hasFocus(); }));
    } else if (state == QLatin1String("disabled")) {
        widget->setEnabled(false);
    } else if (state == QLatin1String("pressed")) {
        // setDown shows the button pressed without emitting its signals, so no action of the
        // window is started.
        qobject_cast<QPushButton*>(widget)->setDown(true);
    } else if (state == QLatin1String("hover") && widget != tabs) {
        // Widgets pass this attribute on to the style as the hover state, so no pointer has to be
        // moved. The tab bar tracks its hovered tab itself and was dealt with above.
        widget->setAttribute(Qt::WA_UnderMouse);
    }

    const QImage picture = form.grab().toImage();
    // The point is worked out inside the area first, then moved into the form's coordinates. It
    // serves as a pixel index, which fits a picture with one pixel per logical unit.
    const QPoint at = widget->mapTo(&form, pointIn(area, point));
    const QColor actual = picture.pixelColor(at);
    const QColor expected = lookColour(colour);
    // An invalid colour reads as red, green and blue 0, so without this check it could pass for
    // black.
    QVERIFY(expected.isValid());
    QVERIFY2(near(actual, expected, tolerance),
             qPrintable(QStringLiteral("%1 at %2,%3 instead of %4 (%5)")
                            .arg(actual.name(), QString::number(at.x()), QString::number(at.y()),
                                 expected.name(), QLatin1String(QTest::currentDataTag()))));
}

void TestAppSetup::keyboardFocusAlsoFramesTheText_data()
{
    // The control, the one focus comes from and the key that moves it there.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("from");
    QTest::addColumn<Qt::Key>("key");

    // Needs Button4 to come right after Memo1 in the tab order, and the pane to let Tab move the
    // focus instead of inserting it as text.
    QTest::newRow("button") << "Button4"
                            << "Memo1" << Qt::Key_Tab;
    // This is the object name QTabWidget gives its own tab bar. Shift+Tab arrives as Key_Backtab
    // and goes back from Button3.
    QTest::newRow("tabs") << "qt_tabwidget_tabbar"
                          << "Button3" << Qt::Key_Backtab;
}

// Reached from the keyboard, a control has a frame around its text inside the focus ring;
// clicked, the ring alone.
void TestAppSetup::keyboardFocusAlsoFramesTheText()
{
    QFETCH(QString, control);
    QFETCH(QString, from);
    QFETCH(Qt::Key, key);

    setUpApplication(*qApp);
    QVERIFY(trySetStyle(*qApp, QString::fromLatin1(DefaultStyleName)));
    TForm1 form;
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* widget = form.findChild<QWidget*>(control);
    auto* before = form.findChild<QWidget*>(from);
    QVERIFY(widget && before);
    // Where the text is: the button's inside, or the selected tab's.
    QRect text = widget->rect().adjusted(3, 3, -3, -3);
    // A tab's box starts 2 pixels in and its ring is 2 wide, so the text area begins at column 4.
    // For the tab bar only the selected tab counts.
    if (auto* tabs = qobject_cast<QTabBar*>(widget))
        text = tabs->tabRect(tabs->currentIndex()).adjusted(4, 6, -4, -5);

    // This picture has to come first: Qt marks the window once the keyboard has moved the focus,
    // and a later one could show the frame already.
    widget->setFocus(Qt::MouseFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return widget->hasFocus(); }));
    const QImage clicked = widget->grab(text).toImage();

    // The focus has to leave the control before the key can bring it back.
    before->setFocus(Qt::MouseFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return before->hasFocus(); }));
    // keyClick delivers press and release before it returns, so the focus is checked straight away
    // without waiting.
    QTest::keyClick(before, key);
    QVERIFY(widget->hasFocus());
    const QImage reached = widget->grab(text).toImage();
    // Both pictures show the focused control without its ring, so the way the focus arrived is
    // what may set them apart.
    QVERIFY(reached != clicked);
}

// The enabled column matters for the controls found by name; the rows for tabs do not use it.
void TestAppSetup::textsAreInTheLooksColours_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<StyleColour>("colour");

    QTest::newRow("selected tab") << "tab 0" << true << StyleColour::OnAccent;
    QTest::newRow("tab") << "tab 1" << true << StyleColour::Accent;
    QTest::newRow("button") << "Button4" << true << StyleColour::OnAccent;
    QTest::newRow("disabled button") << "Button4" << false << StyleColour::MutedText;
    QTest::newRow("caption") << "LabeledEdit1Label" << true << StyleColour::Text;
    QTest::newRow("field") << "LabeledEdit1" << true << StyleColour::Text;
    QTest::newRow("disabled field") << "LabeledEdit1" << false << StyleColour::MutedText;
    QTest::newRow("status bar") << "StatusBar1" << true << StyleColour::OnAccent;
    QTest::newRow("maker's address") << "Label1" << true << StyleColour::Accent;
}

// Each text drawn, somewhere in full strength, in its colour of the look: the glyphs' stems
// cover whole pixels.
void TestAppSetup::textsAreInTheLooksColours()
{
    QFETCH(QString, control);
    QFETCH(bool, enabled);
    QFETCH(StyleColour, colour);

    setUpApplication(*qApp);
    QVERIFY(trySetStyle(*qApp, QString::fromLatin1(DefaultStyleName)));
    TForm1 form;
    // Field and status bar need some text, or there would be no glyph to find in them.
    form.LabeledEdit1->setText(QStringLiteral("MIIBVQIBADANBgkqhkiG9w0BAQEFAASCAT8w"));
    form.StatusBar1->showMessage(QStringLiteral("完成"));
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::setPalette(darkSystemPalette());
    QCoreApplication::processEvents();

    QImage picture;
    if (control.startsWith(QLatin1String("tab "))) {
        QTabBar* tabs = form.PageControl1->tabBar();
        // The tab's inside, clear of its border.
        const QRect inside = tabs->tabRect(control.mid(4).toInt()).adjusted(5, 6, -5, -5);
        // Grabs the whole bar and then cuts out the tab, since the rectangle is in the bar's
        // coordinates.
        picture = tabs->grab().toImage().copy(inside);
    } else {
        QWidget* widget = form.findChild<QWidget*>(control);
        QVERIFY(widget);
        widget->setEnabled(enabled);
        // Inside any border.
        picture = widget->grab().toImage().copy(widget->rect().adjusted(3, 3, -3, -3));
    }
    const QColor expected = lookColour(colour);
    QVERIFY(expected.isValid());
    // The first exact match ends both loops. Smoothed edges of glyphs are mixtures with the
    // background and are passed over.
    bool found = false;
    for (int y = 0; y < picture.height() && !found; ++y) {
        for (int x = 0; x < picture.width() && !found; ++x)
            found = picture.pixelColor(x, y) == expected;
    }
    QVERIFY2(found, qPrintable(QStringLiteral("no text in %1 (%2)")
                                   .arg(expected.name(), QLatin1String(QTest::currentDataTag()))));
}

// The box and the tip are made after the palette has turned dark, so they show whether windows
// opened later still get the look's colours.
void TestAppSetup::tipsAndMessagesKeepTheLooksColours()
{
    setUpApplication(*qApp);
    QVERIFY(trySetStyle(*qApp, QString::fromLatin1(DefaultStyleName)));
    TForm1 form;
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::setPalette(darkSystemPalette());
    QCoreApplication::processEvents();

    // Reads the colour the widget would write in, from its palette and its foreground role, so no
    // glyph has to be found in a picture.
    const auto textColour = [](const QWidget* widget) {
        return widget->palette().color(widget->foregroundRole());
    };
    // The maker's address on the About tab.
    QCOMPARE(textColour(form.Label1), lookColour(StyleColour::Accent));

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrune"), QStringLiteral("x"),
                    QMessageBox::Ok, &form);
    // show returns at once, whereas exec would wait here for an answer.
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Two pixels in from the corner there is only background, clear of icon, text and button.
    QCOMPARE(box.grab().toImage().pixelColor(2, 2), lookColour(StyleColour::Surface));
    // The name Qt gives the label with the box's main text.
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(text);
    QCOMPARE(textColour(text), lookColour(StyleColour::MessageText));
    box.hide();

    QToolTip::showText(form.mapToGlobal(QPoint(100, 100)), QStringLiteral("复制 privateKey"),
                       &form);
    // showText hands back no widget and QTipLabel is private to Qt, so the tip is looked for by
    // class name among the top-level windows. Only a visible one counts, as an old tip may still
    // exist.
    QWidget* tip = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->inherits("QTipLabel") && window->isVisible())
                tip = window;
        }
        return tip != nullptr;
    }));
    const QImage tipPicture = tip->grab().toImage();
    // The corner belongs to the border; column 1 at half height is already the tip's background,
    // so the border may be only one pixel wide there.
    QCOMPARE(tipPicture.pixelColor(0, 0), lookColour(StyleColour::Ink));
    QCOMPARE(tipPicture.pixelColor(1, tip->height() / 2), lookColour(StyleColour::Accent));
    QCOMPARE(textColour(tip), lookColour(StyleColour::OnAccent));
    QToolTip::hideText();
}

// What the look leaves to Fusion, such as the configuration page's format list and the scroll
// bars, is drawn from the look's palette, also after the application's has turned dark.
void TestAppSetup::controlsFusionDrawsKeepTheLooksPalette()
{
    setUpApplication(*qApp);
    QVERIFY(trySetStyle(*qApp, QString::fromLatin1(DefaultStyleName)));
    TForm1 form;
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::setPalette(darkSystemPalette());
    QCoreApplication::processEvents();
    // Opened only now: the page makes its controls when first shown, after the change.
    form.PageControl1->setCurrentWidget(form.TabSheet3);
    QCoreApplication::processEvents();

    // The whole palette is taken from the look, so each role below is compared with its own entry.
    const QPalette look = StyleColours::of(QString::fromLatin1(DefaultStyleName))->palette();
    auto* formats = form.findChild<QComboBox*>(QStringLiteral("ConfigTarget"));
    QVERIFY(formats);
    const QScrollBar* scrollBar = form.Memo1->verticalScrollBar();
    // The casts give both pointers one type, which a braced list in a range loop needs.
    for (const QWidget* control :
         {static_cast<const QWidget*>(formats), static_cast<const QWidget*>(scrollBar)}) {
        // Window, button and text roles together with the light and dark shades Fusion uses for
        // edges. The failure text gives the role as its number in QPalette::ColorRole.
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText,
              QPalette::Light, QPalette::Dark, QPalette::Highlight}) {
            QVERIFY2(control->palette().color(role) == look.color(role),
                     qPrintable(
                         QStringLiteral("%1, role %2: %3 instead of %4")
                             .arg(control->objectName())
                             .arg(role)
                             .arg(control->palette().color(role).name(), look.color(role).name())));
        }
    }
}

// Creates the QApplication before the test object, which the fields reading style and palette rely
// on. The moc output is included below because the class with Q_OBJECT is defined in a source
// file, not in a header.
QTEST_MAIN(TestAppSetup)
#include "tst_appsetup.moc"
