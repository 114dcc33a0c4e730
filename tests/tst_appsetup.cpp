#include "ApplicationSetup.h"
#include "CoreDumps.h"
#include "DesignFont.h"
#include "ImageContrast.h"
#include "PlainMessage.h"
#include "SapphireKamriStyle.h"
#include "Unit1.h"

#include <QApplication>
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
#include <QStatusBar>
#include <QStyleFactory>
#include <QTest>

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
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        dark.setColor(role, QColor(0xee, 0xee, 0xec));
    dark.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    return dark;
}

} // namespace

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

private:
    QPalette m_systemPalette = QGuiApplication::palette();
    QString m_systemStyle = QApplication::style()->name();
};

void TestAppSetup::cleanup()
{
    PlainMessage::setObserver({});
    QApplication::setStyle(QStyleFactory::create(m_systemStyle));
    QApplication::setPalette(m_systemPalette);
}

void TestAppSetup::namedStyleApplies()
{
    QStringList messages;
    PlainMessage::setObserver([&](const QString& text) { messages.append(text); });
    QVERIFY(trySetStyle(*qApp, QString::fromLatin1(DefaultStyleName)));
    QCOMPARE(messages, QStringList());
    const auto* style = qobject_cast<SapphireKamriStyle*>(QApplication::style());
    QVERIFY(style);
    // Over Fusion, the same on every platform.
    QCOMPARE(style->baseStyle()->name(), QStringLiteral("fusion"));

    // Drawn by the style alone: no style sheet, neither the application's nor a widget's.
    TForm1 form;
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(qApp->styleSheet(), QString());
    for (const QWidget* widget : form.findChildren<QWidget*>())
        QVERIFY2(widget->styleSheet().isEmpty(), qPrintable(widget->objectName()));
}

void TestAppSetup::missingStyleIsReportedAndStartGoesOn()
{
    setUpApplication(*qApp);
    QStringList messages;
    PlainMessage::setObserver([&](const QString& text) { messages.append(text); });
    const QStyle* before = QApplication::style();
    QVERIFY(!trySetStyle(*qApp, QStringLiteral("No Such Style")));
    QCOMPARE(messages, QStringList{QStringLiteral("Style 'No Such Style' not found")});
    QCOMPARE(QApplication::style(), before);
    QCOMPARE(qApp->styleSheet(), QString());

    // Start-up goes on in the system look.
    TForm1 form;
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Kestrune" KESTRUNE_PROJECT_VERSION));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kestrune"));
}

void TestAppSetup::windowCarriesTheProgramIcon()
{
    setUpApplication(*qApp);
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("kestrune"));

    TForm1 form;
    const QList<QSize> sizes = form.windowIcon().availableSizes();
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        const QString name = QStringLiteral(":/icons/kestrune-%1.png").arg(size);
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(name));
        // Built in and drawn for that size: the key in the middle is opaque, the rounded
        // corner is not.
        const QImage image(name);
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        QVERIFY2(qAlpha(image.pixel(0, 0)) < 255, qPrintable(name));
    }
}

void TestAppSetup::coreDumpsAreOff()
{
#ifdef Q_OS_UNIX
    disableCoreDumps();
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &limit), 0);
    QCOMPARE(limit.rlim_cur, rlim_t(0));
    QCOMPARE(limit.rlim_max, rlim_t(0));
#ifdef Q_OS_LINUX
    QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
#endif
#else
    QSKIP("nothing is changed on this platform");
#endif
}

void TestAppSetup::qtsOwnTextsAreChinese()
{
    // Whatever the locale: the tests run under C.
    setUpApplication(*qApp);

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrune"), QStringLiteral("x"),
                    QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));

    QLineEdit edit(QStringLiteral("text"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList actions;
    for (const QAction* action : menu->actions())
        actions.append(action->text());
    // "全选\tCtrl+A": the text, then the shortcut.
    QVERIFY2(actions.filter(QRegularExpression(QStringLiteral("^全选(\\(&A\\))?(\\t|$)"))).size() ==
                 1,
             qPrintable(actions.join(QLatin1Char('|'))));
    QVERIFY2(!actions.join(QString()).contains(QStringLiteral("Select All")),
             qPrintable(actions.join(QLatin1Char('|'))));

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("打开"));
}

void TestAppSetup::dialogsUseTheWindowsFont()
{
    setUpApplication(*qApp);
    TForm1 form;
    QMessageBox box;
    QCOMPARE(QApplication::font().families(), designFont(12).families());
    QCOMPARE(QFontInfo(box.font()).family(), QFontInfo(form.font()).family());
    QCOMPARE(QFontInfo(box.font()).pixelSize(), QFontInfo(form.font()).pixelSize());
    QVERIFY(QApplication::font().families().contains(QStringLiteral("WenQuanYi Micro Hei")));
}

void TestAppSetup::readableUnderADarkSystemPalette_data()
{
    QTest::addColumn<bool>("darkAfterStart");
    QTest::newRow("dark from the start") << false;
    // A desktop switched to dark while the program runs.
    QTest::newRow("dark while running") << true;
}

void TestAppSetup::readableUnderADarkSystemPalette()
{
    QFETCH(bool, darkAfterStart);
    const QPalette dark = darkSystemPalette();

    if (!darkAfterStart)
        QApplication::setPalette(dark);
    setUpApplication(*qApp);
    QVERIFY(trySetStyle(*qApp, QString::fromLatin1(DefaultStyleName)));
    TForm1 form;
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
    const QImage picture = form.grab().toImage();
    QVERIFY(!picture.isNull());

    QList<std::pair<QString, QRect>> areas;
    const auto areaOf = [&](QWidget* widget, QRect part = {}) {
        const QRect rect = part.isNull() ? widget->rect() : part;
        return QRect(widget->mapTo(&form, rect.topLeft()), rect.size());
    };
    for (QLabel* label : form.GroupBox1->findChildren<QLabel*>())
        areas.append({label->text(), areaOf(label)});
    for (QLineEdit* field :
         {form.LabeledEdit_FielDir, form.LabeledEdit1, form.LabeledEdit2, form.LabeledEdit3})
        areas.append({field->objectName(), areaOf(field)});
    QLineEdit* password = form.LabeledEdit_pass;
    const int half = password->width() / 2;
    areas.append(
        {QStringLiteral("password dots"), areaOf(password, {0, 0, half, password->height()})});
    areas.append({QStringLiteral("eye icon"),
                  areaOf(password, {half, 0, password->width() - half, password->height()})});
    areas.append({QStringLiteral("pane"), areaOf(form.Memo1, {0, 0, 200, 40})});
    areas.append({QStringLiteral("status bar"), areaOf(form.StatusBar1)});
    for (QPushButton* button : form.findChildren<QPushButton*>())
        areas.append({button->objectName(), areaOf(button)});

    for (const auto& [name, area] : areas) {
        const double contrast = inkContrast(picture, area);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: contrast %2 at %3,%4")
                                                 .arg(name)
                                                 .arg(contrast, 0, 'f', 2)
                                                 .arg(area.x())
                                                 .arg(area.y())));
    }
}

QTEST_MAIN(TestAppSetup)
#include "tst_appsetup.moc"
