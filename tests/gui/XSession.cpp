/*
 * Runs a private X server and drives it from outside with command-line tools: window searches,
 * clicks, keys and pictures are each a short process started by run(), and its ToolRun becomes the
 * message when it fails. start() comes first, because it makes the cookie and the display that
 * environment() passes to tools and programs; the window manager is started after it. The waiting
 * methods repeat a query until it fits or a deadline passes. Failures leave their reason in
 * m_error through fail(). StartedProgram runs the program under test on the same display and
 * gathers its output.
 */
#include "XSession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

// The pause between two tries in the polling loops; the time the tool itself takes comes on top.
constexpr int PollIntervalMs = 25;

// Makes tool output fit for a message: blank output becomes "(nothing)" and long output is cut
// after 2000 bytes. The cut counts bytes, so it can split the last character.
QString quoted(const QByteArray& bytes)
{
    const QByteArray trimmed = bytes.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("(nothing)");
    return QLatin1Char('\'') + QString::fromUtf8(trimmed.left(2000)) + QLatin1Char('\'');
}

// Every child dies with the test, also when the test is killed for taking too long, so that
// no server, program or clipboard owner is left behind.
void endWithTheTest(QProcess& process)
{
#ifdef Q_OS_LINUX
    // Has to be set before the process is started, since it runs in the child between fork and
    // exec. The signal survives the exec.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#else
    Q_UNUSED(process);
#endif
}

// xdotool queries every window it lists; one that goes away meanwhile ends it with an X error
// that says nothing about the windows asked for.
bool vanishedWhileListing(const ToolRun& run)
{
    return run.err.contains("BadWindow") || run.err.contains("X Error");
}

} // namespace

// The cases follow the life of a process: output means something only once it has started, and an
// exit code only once it has finished.
QString ToolRun::describe() const
{
    if (!started)
        return QStringLiteral("%1: could not be started").arg(command);
    // One arg() call with three strings fills the places in a single pass, so a "%2" printed by
    // the tool stays as it is.
    if (!finished)
        return QStringLiteral("%1: did not finish in time; printed %2, errors %3")
            .arg(command, quoted(out), quoted(err));
    return QStringLiteral("%1: exit %2; printed %3, errors %4")
        .arg(command)
        .arg(exitCode)
        .arg(quoted(out), quoted(err));
}

// Also fine for a session that was never started, as stop() passes over null processes.
XSession::~XSession()
{
    stop();
}

bool XSession::start()
{
    // The setup script installs all of these; without them there is no test, only a failure.
    const QList<std::pair<QString, QString>> tools{
        {QStringLiteral("Xvfb"), QStringLiteral("xvfb")},
        {QStringLiteral("xdotool"), QStringLiteral("xdotool")},
        {QStringLiteral("xclip"), QStringLiteral("xclip")},
        {QStringLiteral("xwininfo"), QStringLiteral("x11-utils")},
        {QStringLiteral("import"), QStringLiteral("imagemagick")}};
    for (const auto& [tool, package] : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return fail(QStringLiteral("%1 is not installed (Debian package %2); "
                                       "scripts/setup-debian.sh installs it")
                            .arg(tool, package));
    }

    // The cookie file has to exist before the server starts, because -auth names it on the command
    // line.
    if (!writeCookie())
        return false;

    // -displayfd: the server takes the first free display number itself and writes it once it
    // accepts connections, so there is neither a race for a number nor a wait for readiness.
    m_server = std::make_unique<QProcess>();
    endWithTheTest(*m_server);
    m_server->setProgram(QStringLiteral("Xvfb"));
    // Descriptor 1 is the server's standard output, which the loop below reads.
    m_server->setArguments(
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-auth"),
         authorityFile(), QStringLiteral("-screen"), QStringLiteral("0"),
         QStringLiteral("%1x%2x24").arg(ScreenSize.width()).arg(ScreenSize.height()),
         QStringLiteral("-nolisten"), QStringLiteral("tcp"),
         // No reset when the last client leaves, between two tests.
         QStringLiteral("-noreset")});
    m_server->start();
    if (!m_server->waitForStarted(15000))
        return fail(QStringLiteral("Xvfb could not be started: %1").arg(m_server->errorString()));

    QByteArray announced;
    const QDeadlineTimer deadline(30000);
    // Reads up to the line end, because the number can arrive in pieces: of "102", a first piece
    // "1" would otherwise be taken for display 1.
    while (!announced.contains('\n')) {
        if (m_server->state() != QProcess::Running || deadline.hasExpired()) {
            const QString reason = m_server->state() == QProcess::Running
                                       ? QStringLiteral("did not announce its display in time")
                                       : QStringLiteral("ended");
            // Read before stop(), which destroys the process object together with its unread
            // output.
            const QByteArray errors = m_server->readAllStandardError();
            stop();
            return fail(QStringLiteral("Xvfb %1; errors %2").arg(reason, quoted(errors)));
        }
        // Waits no longer than the time left, and at most half a second, so that a server that has
        // ended is noticed soon.
        m_server->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 500)));
        announced += m_server->readAllStandardOutput();
    }
    bool isNumber = false;
    const int number = announced.trimmed().toInt(&isNumber);
    if (!isNumber) {
        stop();
        return fail(
            QStringLiteral("Xvfb announced %1 instead of a display number").arg(quoted(announced)));
    }
    m_display = QStringLiteral(":%1").arg(number);
    return true;
}

// Empty before start() and after stop(), when there is no folder for the cookie.
QString XSession::authorityFile() const
{
    return m_authDir ? m_authDir->filePath(QStringLiteral("Xauthority")) : QString();
}

bool XSession::writeCookie()
{
    // One MIT-MAGIC-COOKIE-1 entry in Xauthority's format. Family "wild" with no address and no
    // display number matches whichever display the server picks; the server itself ignores
    // those fields and takes the cookie.
    m_authDir = std::make_unique<QTemporaryDir>();
    if (!m_authDir->isValid())
        return fail(QStringLiteral("no folder for the X cookie: %1").arg(m_authDir->errorString()));
    QByteArray cookie(16, Qt::Uninitialized);
    // The 16 bytes are filled as four 32-bit words from the system's generator, so nothing of the
    // uninitialized array remains.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(cookie.data()),
                                          cookie.size() / sizeof(quint32));
    // Each field is a two-byte length, high byte first, followed by its bytes: the 16-byte cookie
    // becomes 00 10 and the cookie, and an empty field is just 00 00.
    auto field = [](const QByteArray& bytes) {
        return QByteArray(1, char(bytes.size() >> 8)) + char(bytes.size() & 0xff) + bytes;
    };
    const QByteArray entry = QByteArray("\xff\xff", 2) + field({}) + field({}) +
                             field("MIT-MAGIC-COOKIE-1") + field(cookie);
    QFile file(authorityFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size())
        return fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    return true;
}

void XSession::stop()
{
    // The clipboard owner and the window manager are clients of the server, so they end before it
    // does. Each pointer is reset afterwards, which makes a second stop() harmless.
    for (std::unique_ptr<QProcess>* process : {&m_clipboardOwner, &m_windowManager, &m_server}) {
        if (!*process)
            continue;
        if ((*process)->state() != QProcess::NotRunning) {
            // A polite end first, so the server removes its lock and socket.
            (*process)->terminate();
            if (!(*process)->waitForFinished(5000)) {
                (*process)->kill();
                (*process)->waitForFinished(5000);
            }
        }
        process->reset();
    }
    m_display.clear();
    // Goes last, because the processes ended above use the cookie and settings folders in it.
    m_authDir.reset();
}

// Needs a successful start(), since it uses the display and the cookie's folder.
bool XSession::startWindowManager()
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        return fail(QStringLiteral("openbox is not installed (Debian package openbox); "
                                   "scripts/setup-debian.sh installs it"));
    m_windowManager = std::make_unique<QProcess>();
    endWithTheTest(*m_windowManager);
    // Merged, so that the message about an early end shows both output and errors.
    m_windowManager->setProcessChannelMode(QProcess::MergedChannels);
    // Its defaults, whatever the caller's own Openbox settings say.
    QProcessEnvironment environment = this->environment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_authDir->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                       m_authDir->filePath(QStringLiteral("cache")));
    m_windowManager->setProcessEnvironment(environment);
    m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager->waitForStarted(15000))
        return fail(
            QStringLiteral("openbox could not be started: %1").arg(m_windowManager->errorString()));

    // It announces itself on the root window once it has taken over.
    ToolRun check;
    const QDeadlineTimer deadline(30000);
    do {
        if (m_windowManager->state() != QProcess::Running)
            return fail(QStringLiteral("openbox ended; it printed %1")
                            .arg(quoted(m_windowManager->readAll())));
        check = run(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        // The text is checked as well as the exit code, because xprop also succeeds when the
        // property is not set.
        if (check.ok() && check.out.contains("window id #"))
            return true;
        // Unlike a plain sleep, this keeps the test's own events running while it waits.
        QTest::qWait(PollIntervalMs);
    } while (!deadline.hasExpired());
    return fail(
        QStringLiteral("openbox did not take over the screen in time: %1").arg(check.describe()));
}

// Lists the managed windows from bottom to top. The window manager keeps this property, so
// startWindowManager() has to come first.
std::optional<QStringList> XSession::stackingOrder()
{
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400006, 0x60002c"
    const ToolRun list =
        run(QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    // Without the property xprop prints no '#', which is a failure here and not an empty list.
    const qsizetype ids = list.out.indexOf('#');
    if (!list.ok() || ids < 0) {
        fail(QStringLiteral("no stacking order: %1").arg(list.describe()));
        return std::nullopt;
    }
    QStringList windows;
    for (const QByteArray& id : list.out.mid(ids + 1).split(',')) {
        // With no windows nothing follows the '#', and the single blank part is skipped, so the
        // result is an empty list.
        if (id.trimmed().isEmpty())
            continue;
        bool isNumber = false;
        const qulonglong number = id.trimmed().toULongLong(&isNumber, 16);
        if (!isNumber) {
            fail(QStringLiteral("no stacking order: %1").arg(list.describe()));
            return std::nullopt;
        }
        // Turned into decimal because xdotool prints its window numbers that way: 0x400006 becomes
        // "4194310" and can be compared with what visibleWindows() returns.
        windows.append(QString::number(number));
    }
    return windows;
}

// Starts from the caller's environment and forces Qt onto this X display. The scaling variables
// are removed so that the coordinates given to click() stay plain window pixels.
QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("XAUTHORITY"), authorityFile());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char* name :
         {"WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
          "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Reports no error itself: the result says how far the tool got, and the caller decides whether
// that is a failure. It blocks until the tool ends or the time is up.
ToolRun XSession::run(const QString& program, const QStringList& arguments, int timeoutMs,
                      const QByteArray& input)
{
    ToolRun result;
    result.command = (QStringList{program} + arguments).join(QLatin1Char(' '));
    QProcess process;
    endWithTheTest(process);
    // The tools read and print window and widget names, which are Chinese; in the C locale
    // xprop and gdbus turn them into escapes. The program under test keeps the caller's locale.
    QProcessEnvironment toolEnvironment = environment();
    toolEnvironment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(toolEnvironment);
    process.start(program, arguments);
    if (!process.waitForStarted(15000))
        return result;
    result.started = true;
    if (!input.isEmpty())
        process.write(input);
    // Gives the tool an end of input once the pending bytes are written; one that reads its
    // standard input would otherwise wait until the time is up.
    process.closeWriteChannel();
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // A crashed process has no meaningful exit code, so the field keeps its initial value.
    if (result.finished && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    // Read after a timeout too, so that describe() can show what the tool printed before it was
    // killed.
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Window numbers in decimal. An empty list means that no window matches, while nullopt means that
// the search itself failed.
std::optional<QStringList> XSession::visibleWindows(const QString& nameRegex)
{
    ToolRun search;
    // Up to five searches, repeated only for the vanished-window error; whatever the last one gave
    // is judged below.
    for (int attempt = 0; attempt < 5; ++attempt) {
        search = run(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), nameRegex});
        if (!vanishedWhileListing(search))
            break;
    }
    // Exit 1 with nothing printed is xdotool's "no such window".
    const bool noneFound = search.finished && search.exitCode == 1 &&
                           search.out.trimmed().isEmpty() && search.err.trimmed().isEmpty();
    if (!search.ok() && !noneFound) {
        fail(search.describe());
        return std::nullopt;
    }
    QStringList windows;
    for (const QByteArray& line : search.out.split('\n')) {
        if (!line.trimmed().isEmpty())
            windows.append(QString::fromLatin1(line.trimmed()));
    }
    return windows;
}

// Waits for exactly one match and returns its number, or an empty string with the reason in
// lastError's source, m_error. Without an owner the check for an ended program is left out.
QString XSession::waitForWindow(const QString& nameRegex, int timeoutMs, const QProcess* owner)
{
    const QDeadlineTimer deadline(timeoutMs);
    QStringList last;
    do {
        // Looked at before each search, so a program that crashes at startup is reported at once
        // with its exit code instead of after the whole timeout.
        if (owner && owner->state() == QProcess::NotRunning) {
            fail(QStringLiteral("%1 ended (status %2, exit code %3) before a window named like %4 "
                                "was mapped")
                     .arg(owner->program())
                     .arg(owner->exitStatus())
                     .arg(owner->exitCode())
                     .arg(nameRegex));
            return {};
        }
        const std::optional<QStringList> windows = visibleWindows(nameRegex);
        // A failed search ends the wait at once; its reason is already set.
        if (!windows)
            return {};
        // With two matches the wait goes on, as one of them may still close.
        if (windows->size() == 1)
            return windows->first();
        last = *windows;
        QTest::qWait(PollIntervalMs);
    } while (!deadline.hasExpired());
    const QString message =
        QStringLiteral("after %1 ms, %2 mapped windows are named like %3 instead of one: %4; "
                       "windows: %5")
            .arg(timeoutMs)
            .arg(last.size())
            .arg(nameRegex, last.join(QLatin1Char(' ')), windowList());
    fail(message);
    return {};
}

// Serves to fill in an error message, so when the tool fails it returns that description in place
// of the list and leaves m_error alone.
QString XSession::windowList()
{
    const ToolRun tree =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    if (!tree.ok())
        return tree.describe();
    QStringList lines;
    for (const QByteArray& line : tree.out.split('\n')) {
        // The rows for windows begin with their hexadecimal number; headings and counts are
        // dropped.
        if (line.trimmed().startsWith("0x"))
            lines.append(QString::fromUtf8(line.trimmed()));
    }
    return lines.join(QStringLiteral("; "));
}

// The search sees mapped windows only, so a window that is hidden but not destroyed counts as
// gone.
bool XSession::waitForNoWindow(const QString& nameRegex, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QStringList last;
    do {
        const std::optional<QStringList> windows = visibleWindows(nameRegex);
        if (!windows)
            return false;
        if (windows->isEmpty())
            return true;
        last = *windows;
        QTest::qWait(PollIntervalMs);
    } while (!deadline.hasExpired());
    return fail(QStringLiteral("after %1 ms, windows named like %2 are still mapped: %3")
                    .arg(timeoutMs)
                    .arg(nameRegex, last.join(QLatin1Char(' '))));
}

// The window has to be given in decimal, because it is compared as text with what xdotool prints.
// A failed query is simply tried again, unlike in waitForWindow().
bool XSession::waitForActive(const QString& window, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    ToolRun active;
    do {
        active = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        if (active.ok() && QString::fromLatin1(active.out.trimmed()) == window)
            return true;
        QTest::qWait(PollIntervalMs);
    } while (!deadline.hasExpired());
    return fail(QStringLiteral("window %1 did not get the keyboard within %2 ms: %3")
                    .arg(window)
                    .arg(timeoutMs)
                    .arg(active.describe()));
}

// Position on the screen and size in pixels, without the frame a window manager may put around the
// window.
std::optional<QRect> XSession::geometry(const QString& window)
{
    const ToolRun info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (!info.ok()) {
        fail(info.describe());
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(info.out);
    // The pattern has to fit a whole line, so "Width" does not match the "Border width" line. The
    // sign is allowed because a window can begin left of or above the screen: "Absolute upper-left
    // X: -5" gives -5.
    auto field = [&](const char* label) -> std::optional<int> {
        const QRegularExpression pattern(QStringLiteral("^\\s*%1:\\s*(-?\\d+)\\s*$")
                                             .arg(QRegularExpression::escape(QLatin1String(label))),
                                         QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        return match.captured(1).toInt();
    };
    const auto x = field("Absolute upper-left X");
    const auto y = field("Absolute upper-left Y");
    const auto width = field("Width");
    const auto height = field("Height");
    if (!x || !y || !width || !height) {
        fail(QStringLiteral("no geometry in %1").arg(info.describe()));
        return std::nullopt;
    }
    return QRect(*x, *y, *width, *height);
}

// The point counts from the window's upper left corner. The click goes to whatever lies on top
// there, so the window must not be covered. It returns once the click is sent, and the caller has
// to wait for its effect.
bool XSession::click(const QString& window, QPoint point)
{
    const ToolRun click = run(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                               QString::number(point.x()), QString::number(point.y()),
                               QStringLiteral("click"), QStringLiteral("1")});
    return click.ok() || fail(click.describe());
}

bool XSession::type(const QString& text)
{
    // xdotool types characters missing from the keymap by remapping a spare key for a moment;
    // the client can read the key after it has been mapped back, and capitals lose their
    // shift, so such characters arrive dropped or changed. Paste them with offerClipboard.
    for (const QChar c : text) {
        // Accepts space to tilde, so tabs, line ends and letters such as é are refused. The whole
        // text is checked before anything is typed, so a refusal leaves no half-typed text behind.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return fail(
                QStringLiteral("xdotool cannot type %1 reliably; paste it instead").arg(text));
    }
    // The keys go to the window that has the keyboard, so waitForActive() belongs before this.
    const ToolRun typing =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), text});
    return typing.ok() || fail(typing.describe());
}

// Each entry is one key or combination, such as "ctrl+v", and they are pressed in the order given.
bool XSession::key(const QStringList& keys)
{
    const ToolRun press = run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
    return press.ok() || fail(press.describe());
}

// Returns the bytes untrimmed, so that offerClipboard() can compare them exactly.
std::optional<QByteArray> XSession::clipboard()
{
    const ToolRun read =
        run(QStringLiteral("xclip"),
            {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
             QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
    if (!read.ok()) {
        fail(read.describe());
        return std::nullopt;
    }
    return read.out;
}

// In X the owner of the clipboard hands out its content on request, so the xclip started here has
// to keep running until the text has been pasted.
bool XSession::offerClipboard(const QByteArray& text)
{
    // The old owner goes first; otherwise it could answer the check below when the same text is
    // offered twice.
    if (m_clipboardOwner) {
        m_clipboardOwner->kill();
        m_clipboardOwner->waitForFinished(5000);
    }
    // -verbose keeps xclip in the foreground, so it stays our child and can be ended, and has
    // it count the fetches it serves ("Waiting for selection request number N").
    m_clipboardOwner = std::make_unique<QProcess>();
    endWithTheTest(*m_clipboardOwner);
    m_clipboardOwner->setProcessEnvironment(environment());
    m_clipboardOwner->setProcessChannelMode(QProcess::MergedChannels);
    m_clipboardOwner->start(QStringLiteral("xclip"),
                            {QStringLiteral("-i"), QStringLiteral("-verbose"),
                             QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!m_clipboardOwner->waitForStarted(15000))
        return fail(QStringLiteral("xclip -i could not be started: %1")
                        .arg(m_clipboardOwner->errorString()));
    m_clipboardOwner->write(text);
    // xclip reads up to the end of its input before it offers anything.
    m_clipboardOwner->closeWriteChannel();

    const QDeadlineTimer deadline(15000);
    std::optional<QByteArray> seen;
    do {
        // Reads may fail until xclip has taken over, so a failure just leads to another try; an
        // empty optional never equals the text.
        seen = clipboard();
        if (seen == text)
            return true;
        QTest::qWait(PollIntervalMs);
    } while (!deadline.hasExpired());
    // The message is put together before fail() stores it, so m_error here is still the reason of
    // the last failed read, if there was one.
    return fail(QStringLiteral("the clipboard did not take %1; last read %2 (%3)")
                    .arg(quoted(text), seen ? quoted(*seen) : QStringLiteral("nothing"), m_error));
}

// Call it once per offer, as the output read here is gone for a second call. A clipboard() call
// after offerClipboard() is a fetch too and would be taken for the paste.
bool XSession::waitForPaste(int timeoutMs)
{
    if (!m_clipboardOwner)
        return fail(QStringLiteral("nothing was offered to paste"));
    // One fetch was offerClipboard's own; the owner then waits for the third.
    QByteArray said;
    const bool pasted = QTest::qWaitFor(
        [&] {
            // Gathered over all tries, because the line looked for can arrive in pieces.
            said += m_clipboardOwner->readAll();
            return said.contains("request number 3");
        },
        timeoutMs);
    return pasted ||
           fail(QStringLiteral("no program fetched the offered text in %1 ms; xclip said %2")
                    .arg(timeoutMs)
                    .arg(quoted(said)));
}

bool XSession::screenshot(const QString& window, const QString& file)
{
    // An old picture under this name would otherwise pass the size check below.
    QFile::remove(file);
    const ToolRun capture =
        run(QStringLiteral("import"), {QStringLiteral("-window"), window, file}, 30000);
    if (!capture.ok())
        return fail(capture.describe());
    // A file that does not exist has size 0, so this covers a missing picture as well as an empty
    // one.
    if (QFileInfo(file).size() <= 0)
        return fail(QStringLiteral("%1 wrote no picture").arg(capture.command));
    return true;
}

// Returns false so that a bool method can end with "return fail(...)"; methods with another result
// call it and return their empty value.
bool XSession::fail(const QString& message)
{
    m_error = message;
    return false;
}

// Only prepares the process; nothing runs before start(). Output and errors share one channel, so
// output() shows them together.
StartedProgram::StartedProgram(XSession& session, const QString& program, const QString& runtimeDir,
                               const QStringList& arguments)
    : m_session(session), m_program(program), m_runtimeDir(runtimeDir), m_arguments(arguments)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    endWithTheTest(m_process);
}

// Kills at once, without asking the program to close, and waits so that it is gone before the next
// test.
StartedProgram::~StartedProgram()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool StartedProgram::start(const QProcessEnvironment& extra)
{
    QProcessEnvironment environment = m_session.environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    // The key tool double's normal behaviour, whatever the caller's shell says.
    environment.remove(QStringLiteral("KESTRUNE_DOUBLE_MODE"));
    // Applied last, so a test can override everything set above, including the variable just
    // removed. AccessibilityBus::environment() is meant to be passed in here.
    for (const QString& name : extra.keys())
        environment.insert(name, extra.value(name));
    m_process.setProcessEnvironment(environment);
    m_process.start(m_program, m_arguments);
    // True means that the process runs, not that its window is there; waitForWindow() is for that.
    return m_process.waitForStarted(15000);
}

bool StartedProgram::waitForExit(int timeoutMs)
{
    // The state comes first because waitForFinished() returns false for a process that has already
    // ended.
    const bool ended =
        m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    // Called for its effect: it moves what the program has printed so far into m_output.
    output();
    return ended;
}

// Everything printed since the start, not just the new part. The bytes are kept raw and decoded as
// a whole, so a character split between two reads still comes out right.
QString StartedProgram::output()
{
    m_output += m_process.readAll();
    return QString::fromUtf8(m_output);
}

// A runtime folder must belong to its user alone, so group and others lose all access.
PrivateRuntimeDir::PrivateRuntimeDir()
{
    if (m_dir.isValid())
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Looks at the permissions actually in force, because setting them can fail: mode 0700 passes,
// while 0750 does not.
bool PrivateRuntimeDir::isValid() const
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return m_dir.isValid() && !(QFileInfo(m_dir.path()).permissions() & others);
}
