/*
 * Runs the built program on an X server and judges it from outside, by its windows, exit codes, X
 * properties and pictures. One server serves the whole run, while each test makes its own runtime
 * folder, so that copies from different tests do not meet. Copies are started through
 * startProgram, usually by way of openWindow, which also waits for the main window. They belong to
 * m_programs until cleanup, which first records what may explain a failure. The two tests that
 * judge a picture take it again and again until it passes or time runs out, since a window can be
 * shown before it is painted.
 */
#include "ImageContrast.h"
#include "ProgramWindows.h"
#include "XSession.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

namespace {

// Width and height of the window's client area. windowIsDrawn compares with the same numbers
// written out as text, so a new size has to be entered in both places.
constexpr QSize DesignSize(474, 451);

// The middle of a 75 by 25 button placed at 297,29 in the group box. Integer division drops the
// halves: 297 + 37 = 334 and 29 + 12 = 41, a point well inside the button.
constexpr QPoint BrowseButton = GroupBoxOrigin + QPoint(297 + 75 / 2, 29 + 25 / 2);
// Qt's own title for a file dialog that opens a file, in Chinese.
const QString FileDialogName = QStringLiteral("^打开$");

// A dark desktop theme as KDE's Breeze Dark writes it; Qt reads it on any X server when the
// session says it is KDE's.
constexpr char DarkKdeColours[] = R"([General]
ColorScheme=BreezeDark

[Colors:Window]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241

[Colors:View]
BackgroundNormal=35,38,41
ForegroundNormal=239,240,241

[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=239,240,241

[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
)";

// An upper limit, not a delay: the waits for pictures end as soon as their condition holds, so a
// generous value costs time only when a test fails.
constexpr int WindowTimeoutMs = 30000;
// Bounds both the second copy's own ending and the first copy's ending after a click on Exit.
constexpr int ExitTimeoutMs = 10000;

} // namespace

// The built program on a real X server: its window, single-instance start and looks.
class TestWindowSmoke : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void opensOneCentredWindowOfDesignSize();
    void secondCopyEndsAndLeavesTheFirstAlone();
    void windowIsDrawn();
    void windowCarriesIconAndDesktopEntryClass();
    void qtsOwnDialogsSpeakChinese();
    void readableUnderADarkDesktopTheme();

private:
    // Starts a copy of the program with the given runtime folder; nullptr when it cannot.
    StartedProgram* startProgram(const QString& runtimeDir, const QProcessEnvironment& extra = {});
    // Starts a copy and waits for its main window: the window's id, or empty with the reason
    // in m_failure.
    QString openWindow(const QString& runtimeDir, StartedProgram** started = nullptr,
                       const QProcessEnvironment& extra = {});
    QString describe(StartedProgram* program) const;

    // Declared before m_programs and therefore destroyed after it: the started copies were given
    // this session and must not outlast it.
    XSession m_x;
    // Owns every copy a test starts, including one that failed to start. The unique_ptr keeps each
    // object at its address while the vector grows, so pointers from startProgram stay good until
    // cleanup clears the list.
    std::vector<std::unique_ptr<StartedProgram>> m_programs;
    // Written only when openWindow fails and not cleared when it succeeds, so it has a meaning
    // only right after an empty result.
    QString m_failure;
};

// Qt Test runs this once before the tests, and a failure here keeps all of them from running:
// without the server or the expected screen size their results would mean nothing.
void TestWindowSmoke::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.lastError()));
    // Also succeeds when the folder is already there. The pictures of passing and failing tests go
    // into it.
    QVERIFY(QDir().mkpath(QStringLiteral(KESTRUNE_ARTIFACTS_DIR)));
    // Centring is judged against this size.
    const ToolRun screen =
        m_x.run(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
    QVERIFY2(screen.ok(), qPrintable(screen.describe()));
    // The tool's output ends in a line break, which trimmed() takes off before the exact
    // comparison.
    QCOMPARE(screen.out.trimmed(), QByteArray("1280 1024"));
}

// Runs after each test, passed or failed. The picture and the printed output must be taken before
// m_programs is cleared, because clearing destroys the objects the output is read from.
void TestWindowSmoke::cleanup()
{
    if (QTest::currentTestFailed()) {
        const QString picture =
            QDir(QStringLiteral(KESTRUNE_ARTIFACTS_DIR))
                .filePath(QStringLiteral("tst_window_smoke-%1-failure.png")
                              .arg(QString::fromLatin1(QTest::currentTestFunction())));
        // A picture that cannot be taken only costs this message; the output of the programs is
        // still printed.
        if (m_x.screenshot(QStringLiteral("root"), picture))
            qInfo("screen at the failure: %s", qPrintable(picture));
        for (const auto& program : m_programs)
            qInfo("program printed: %s", qPrintable(program->output()));
    }
    m_programs.clear();
}

StartedProgram* TestWindowSmoke::startProgram(const QString& runtimeDir,
                                              const QProcessEnvironment& extra)
{
    // Stored before it is started, so that cleanup can print the output of a copy whose start
    // failed.
    m_programs.push_back(
        std::make_unique<StartedProgram>(m_x, QStringLiteral(KESTRUNE_BINARY), runtimeDir));
    StartedProgram* program = m_programs.back().get();
    if (!program->start(extra))
        return nullptr;
    return program;
}

QString TestWindowSmoke::openWindow(const QString& runtimeDir, StartedProgram** started,
                                    const QProcessEnvironment& extra)
{
    StartedProgram* program = startProgram(runtimeDir, extra);
    // Handed over before any check: the caller gets nullptr when the start failed, but a valid
    // pointer when only the window did not appear.
    if (started)
        *started = program;
    if (!program) {
        m_failure = QStringLiteral(KESTRUNE_BINARY " could not be started");
        return {};
    }
    const QString window = m_x.waitForWindow(MainWindowName, WindowTimeoutMs, &program->process());
    if (window.isEmpty())
        m_failure = describe(program);
    return window;
}

// Joins the session's last error with the program's output, as either alone may not tell why a
// window is missing. The program must not be null.
QString TestWindowSmoke::describe(StartedProgram* program) const
{
    return QStringLiteral("%1; the program printed: %2").arg(m_x.lastError(), program->output());
}

void TestWindowSmoke::opensOneCentredWindowOfDesignSize()
{
    PrivateRuntimeDir runtime;
    QVERIFY(runtime.isValid());
    const QString window = openWindow(runtime.path());
    QVERIFY2(!window.isEmpty(), qPrintable(m_failure));
    const std::optional<QRect> geometry = m_x.geometry(window);
    QVERIFY2(geometry, qPrintable(m_x.lastError()));

    // Client size in pixels, as laid out; there is no frame without a window manager.
    QCOMPARE(geometry->size(), DesignSize);
    // Dividing by 2.0 keeps the half pixel of an odd size. On a 1280 by 1024 screen the middle is
    // 640,512; a window at 403,286 has its centre at 640,511.5 and is well within the 3 pixels
    // allowed.
    const double centreX = geometry->x() + geometry->width() / 2.0;
    const double centreY = geometry->y() + geometry->height() / 2.0;
    QVERIFY2(qAbs(centreX - XSession::ScreenSize.width() / 2.0) <= 3 &&
                 qAbs(centreY - XSession::ScreenSize.height() / 2.0) <= 3,
             qPrintable(QStringLiteral("window at %1,%2 %3x%4 is not centred on the screen")
                            .arg(geometry->x())
                            .arg(geometry->y())
                            .arg(geometry->width())
                            .arg(geometry->height())));

    // Nothing else is shown at start, such as a complaint about the program's style.
    const std::optional<QStringList> boxes = m_x.visibleWindows(MessageBoxName);
    // No value means that the windows could not be listed, which must not pass for an empty list,
    // the result wanted here.
    QVERIFY2(boxes, qPrintable(m_x.lastError()));
    QVERIFY2(boxes->isEmpty(), qPrintable(QStringLiteral("a message box is open at start: %1")
                                              .arg(boxes->join(QLatin1Char(' ')))));
}

void TestWindowSmoke::secondCopyEndsAndLeavesTheFirstAlone()
{
    PrivateRuntimeDir runtime;
    QVERIFY(runtime.isValid());
    StartedProgram* first = nullptr;
    // The folder is shared with the second copy below on purpose: the lock and the socket by which
    // copies find each other lie in it.
    const QString window = openWindow(runtime.path(), &first);
    QVERIFY2(!window.isEmpty(), qPrintable(m_failure));
    // The pattern matches every name, so any window the second copy might add shows up, whatever
    // its title.
    const std::optional<QStringList> before = m_x.visibleWindows(QStringLiteral(".*"));
    QVERIFY2(before, qPrintable(m_x.lastError()));

    StartedProgram* second = startProgram(runtime.path());
    QVERIFY2(second, KESTRUNE_BINARY " could not be started a second time");
    // Only for the message below; the limit itself is kept by waitForExit.
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(second->waitForExit(ExitTimeoutMs),
             qPrintable(QStringLiteral("the second copy still runs after %1 ms; it printed: %2")
                            .arg(ExitTimeoutMs)
                            .arg(second->output())));
    qInfo("second copy ended after %lld ms", clock.elapsed());
    QCOMPARE(second->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->process().exitCode(), 0);

    // The same windows as before: none added, the first one still there.
    const std::optional<QStringList> after = m_x.visibleWindows(QStringLiteral(".*"));
    QVERIFY2(after, qPrintable(m_x.lastError()));
    // Compares the ids and their order, so a window that was closed and opened again under a new
    // id fails too.
    QCOMPARE(*after, *before);
    QCOMPARE(first->process().state(), QProcess::Running);
    QCOMPARE(m_x.waitForWindow(MainWindowName, WindowTimeoutMs, &first->process()), window);

    // The first one still answers: Exit ends it cleanly and lets go of the lock.
    QVERIFY2(m_x.click(window, ExitButton), qPrintable(m_x.lastError()));
    QVERIFY2(
        first->waitForExit(ExitTimeoutMs),
        qPrintable(QStringLiteral("Exit did not end the program within %1 ms").arg(ExitTimeoutMs)));
    QCOMPARE(first->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->process().exitCode(), 0);
    // The old window must be gone before the next start, or openWindow could find it by name and
    // take it for the new one.
    QVERIFY2(m_x.waitForNoWindow(MainWindowName, WindowTimeoutMs), qPrintable(m_x.lastError()));

    // A third copy in the same folder would end like the second if the first had left the lock
    // held.
    QVERIFY2(!openWindow(runtime.path()).isEmpty(), qPrintable(m_failure));
}

void TestWindowSmoke::windowIsDrawn()
{
    PrivateRuntimeDir runtime;
    QVERIFY(runtime.isValid());
    const QString window = openWindow(runtime.path());
    QVERIFY2(!window.isEmpty(), qPrintable(m_failure));

    const QString picture = QDir(QStringLiteral(KESTRUNE_ARTIFACTS_DIR))
                                .filePath(QStringLiteral("kestrune-window.png"));
    // Mapped is not yet drawn: a picture of an unpainted window is one flat colour.
    int colours = 0;
    // These live outside the lambda so that the checks after the wait can report what the last
    // attempt saw.
    QByteArray size;
    ToolRun identify;
    const bool drawn = QTest::qWaitFor(
        [&] {
            if (!m_x.screenshot(window, picture))
                return false;
            identify = m_x.run(QStringLiteral("identify"),
                               {QStringLiteral("-format"), QStringLiteral("%w %h %k"), picture});
            // The format gives width, height and number of colours: "474 451 812" becomes the size
            // "474 451" and 812 colours. Anything but three fields counts as a failed attempt and
            // is tried again.
            const QList<QByteArray> fields = identify.out.trimmed().split(' ');
            if (!identify.ok() || fields.size() != 3)
                return false;
            size = fields[0] + ' ' + fields[1];
            colours = fields[2].toInt();
            // Text, borders and gradients give hundreds; a blank window gives one.
            return colours >= 64;
        },
        WindowTimeoutMs);
    // Checked before size and colours, so that a failing tool is reported as such and not as a
    // badly drawn window.
    QVERIFY2(identify.ok(),
             qPrintable(m_x.lastError() + QStringLiteral("; ") + identify.describe()));
    QCOMPARE(size, QByteArray("474 451"));
    QVERIFY2(drawn,
             qPrintable(QStringLiteral("the window picture has only %1 colours").arg(colours)));
    qInfo("window picture: %s", qPrintable(picture));
}

// What a taskbar or dock reads: the icon in the window's own sizes, and the window class that
// ties the window to the installed desktop entry.
void TestWindowSmoke::windowCarriesIconAndDesktopEntryClass()
{
    QSettings entry(QStringLiteral(KESTRUNE_DESKTOP_ENTRY), QSettings::IniFormat);
    const QString entryClass =
        entry.value(QStringLiteral("Desktop Entry/StartupWMClass")).toString();
    // QSettings gives an empty string for a missing file or key alike, so this catches both before
    // the comparison with the window.
    QVERIFY2(!entryClass.isEmpty(), KESTRUNE_DESKTOP_ENTRY " names no StartupWMClass");

    PrivateRuntimeDir runtime;
    QVERIFY(runtime.isValid());
    const QString window = openWindow(runtime.path());
    QVERIFY2(!window.isEmpty(), qPrintable(m_failure));

    const ToolRun props =
        m_x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_CLASS"),
                                          QStringLiteral("_NET_WM_ICON")});
    QVERIFY2(props.ok(), qPrintable(props.describe()));
    const QString text = QString::fromUtf8(props.out);

    // WM_CLASS(STRING) = "<instance>", "<class>"
    static const QRegularExpression classLine(
        QStringLiteral(R"re(WM_CLASS\(STRING\) = "([^"]*)", "([^"]*)")re"));
    const QRegularExpressionMatch wmClass = classLine.match(text);
    QVERIFY2(wmClass.hasMatch(), qPrintable(text.left(200)));
    // The second string is the class; the first, the instance name, is not compared.
    QCOMPARE(wmClass.captured(2), entryClass);

    // Finds the size heading xprop prints above each icon: "Icon (48 x 48)" yields 48 twice, and
    // the comparison in the loop demands that every icon is square.
    static const QRegularExpression iconLine(QStringLiteral(R"(Icon \((\d+) x (\d+)\))"));
    QList<int> sizes;
    for (const QRegularExpressionMatch& icon : iconLine.globalMatch(text)) {
        QCOMPARE(icon.captured(1), icon.captured(2));
        sizes.append(icon.captured(1).toInt());
    }
    // The exact list in this order: a missing, extra or repeated size fails. The outer parentheses
    // keep the macro from splitting its arguments at the commas in the braces.
    QCOMPARE(sizes, (QList<int>{16, 24, 32, 48, 64, 128}));
}

void TestWindowSmoke::qtsOwnDialogsSpeakChinese()
{
    PrivateRuntimeDir runtime;
    QVERIFY(runtime.isValid());
    // Without a locale too: the dialog's Chinese title must reach the window system intact,
    // not only its text inside.
    QProcessEnvironment noLocale;
    // LC_ALL overrides LANG and the other LC_ variables, so the locale of the machine running the
    // test has no say.
    noLocale.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const QString window = openWindow(runtime.path(), nullptr, noLocale);
    QVERIFY2(!window.isEmpty(), qPrintable(m_failure));

    QVERIFY2(m_x.click(window, BrowseButton), qPrintable(m_x.lastError()));
    const QString dialog = m_x.waitForWindow(FileDialogName, WindowTimeoutMs);
    QVERIFY2(!dialog.isEmpty(), qPrintable(m_x.lastError()));
    const QString picture = QDir(QStringLiteral(KESTRUNE_ARTIFACTS_DIR))
                                .filePath(QStringLiteral("kestrune-file-dialog.png"));
    QTest::qWait(500); // drawn after it is mapped
    QVERIFY2(m_x.screenshot(QStringLiteral("root"), picture), qPrintable(m_x.lastError()));
    qInfo("file dialog: %s", qPrintable(picture));
    // A key press goes to the window that has the focus, so Escape is sent only once the dialog is
    // active; sent earlier it could reach the main window instead.
    QVERIFY2(m_x.waitForActive(dialog, WindowTimeoutMs) && m_x.key({QStringLiteral("Escape")}),
             qPrintable(m_x.lastError()));
    QVERIFY2(m_x.waitForNoWindow(FileDialogName, WindowTimeoutMs), qPrintable(m_x.lastError()));
}

void TestWindowSmoke::readableUnderADarkDesktopTheme()
{
    QTemporaryDir config;
    QVERIFY(config.isValid());
    QFile colours(config.filePath(QStringLiteral("kdeglobals")));
    QVERIFY(colours.open(QIODevice::WriteOnly));
    colours.write(DarkKdeColours);
    // Writes out what is still buffered; the program started below might otherwise read an empty
    // or partial file.
    colours.close();
    QProcessEnvironment dark;
    dark.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    dark.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    dark.insert(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
    // Points the program at the folder with the kdeglobals written above instead of the user's own
    // settings.
    dark.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());

    PrivateRuntimeDir runtime;
    QVERIFY(runtime.isValid());
    StartedProgram* program = startProgram(runtime.path(), dark);
    QVERIFY2(program, KESTRUNE_BINARY " could not be started");
    const QString window = m_x.waitForWindow(MainWindowName, WindowTimeoutMs, &program->process());
    QVERIFY2(!window.isEmpty(), qPrintable(describe(program)));
    // Something in every field: the path typed, the password's dots are there already.
    QVERIFY2(m_x.type(QStringLiteral("/opt/druid/druid-1.2.23.jar")), qPrintable(m_x.lastError()));

    const QString picture =
        QDir(QStringLiteral(KESTRUNE_ARTIFACTS_DIR)).filePath(QStringLiteral("kestrune-dark.png"));
    // Each caption, and the fields with text: area in client pixels.
    const QList<std::pair<QString, QRect>> areas{
        {QStringLiteral("Druid所在文件目录"),
         QRect(GroupBoxOrigin + QPoint(16, 12), QSize(110, 17))},
        {QStringLiteral("MySql数据库密码"), QRect(GroupBoxOrigin + QPoint(16, 52), QSize(90, 17))},
        {QStringLiteral("privateKey:"), QRect(GroupBoxOrigin + QPoint(16, 92), QSize(60, 17))},
        {QStringLiteral("加密内容"), QRect(GroupBoxOrigin + QPoint(16, 213), QSize(48, 17))},
        {QStringLiteral("path field"), QRect(GroupBoxOrigin + QPoint(16, 32), QSize(265, 20))},
        {QStringLiteral("password dots"), QRect(GroupBoxOrigin + QPoint(16, 72), QSize(60, 20))},
        {QStringLiteral("eye"), QRect(GroupBoxOrigin + QPoint(16 + 121 - 24, 72), QSize(24, 20))},
        {QStringLiteral("about tab"), QRect(88, 4, 52, 22)},
    };
    // Both outlive the lambda: the checks below tell a picture that never loaded from one that is
    // too faint, and name the areas that failed.
    QImage image;
    QString weakest;
    const bool readable = QTest::qWaitFor(
        [&] {
            if (!m_x.screenshot(window, picture) || !image.load(picture))
                return false;
            // Starts afresh on each attempt, so that areas not yet painted in an earlier picture
            // are not held against a later one.
            weakest.clear();
            for (const auto& [name, area] : areas) {
                const double contrast = inkContrast(image, area);
                // Exactly 4.5 passes. The message rounds to two places, so a contrast of 4.496
                // fails although it is printed as 4.50.
                if (contrast < 4.5)
                    weakest += QStringLiteral("%1: %2; ").arg(name).arg(contrast, 0, 'f', 2);
            }
            return weakest.isEmpty();
        },
        WindowTimeoutMs);
    // Comes first because without a picture no area was measured, and the message below would name
    // none.
    QVERIFY2(!image.isNull(), qPrintable(m_x.lastError()));
    QVERIFY2(
        readable,
        qPrintable(QStringLiteral("too faint under a dark theme: %1 (%2)").arg(weakest, picture)));
    qInfo("window under a dark theme: %s", qPrintable(picture));
}

// The test shows no window of its own, so it needs no GUI application object; QImage loads
// pictures without one. The .moc file is included because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestWindowSmoke)
#include "tst_window_smoke.moc"
