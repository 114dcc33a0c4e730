#pragma once

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// What one run of an X tool did, kept whole for failure messages.
struct ToolRun
{
    QString command;
    bool started = false;
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    bool ok() const { return started && finished && exitCode == 0; }
    QString describe() const;
};

// A private X server for one test program, with the tools that use it from outside the way a
// person would: find windows, click, type, read the clipboard, take screenshots.
//
// Nothing of the caller's own desktop is used: every child gets this server's DISPLAY and
// cookie, and the server goes away with the object. Each helper that can fail returns false or
// nothing and leaves the reason, with what the tool printed, in lastError().
class XSession
{
public:
    static constexpr QSize ScreenSize{1280, 1024};

    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts Xvfb on a display number it picks itself, and checks the tools are there. Only
    // clients given this session's cookie may connect, so no stray program from elsewhere
    // shows up among the windows.
    bool start();
    void stop();

    // Starts Openbox on the server and waits until it manages windows: it frames, stacks,
    // minimises and restores them and answers focus requests, as a desktop does. Without one
    // windows are never minimised and only their programs stack them.
    bool startWindowManager();

    QString display() const { return m_display; }
    QString lastError() const { return m_error; }

    // The caller's environment with this server as the display and nothing that would send
    // a Qt child elsewhere or scale it.
    QProcessEnvironment environment() const;

    ToolRun run(const QString& program, const QStringList& arguments, int timeoutMs = 15000,
                const QByteArray& input = {});

    // Ids of the mapped windows whose name matches the regular expression (xdotool syntax).
    std::optional<QStringList> visibleWindows(const QString& nameRegex);
    // Waits until exactly one mapped window matches and returns its id. With an owner, gives up
    // as soon as that process has ended.
    QString waitForWindow(const QString& nameRegex, int timeoutMs, const QProcess* owner = nullptr);
    // Waits until no mapped window matches.
    bool waitForNoWindow(const QString& nameRegex, int timeoutMs);
    // Waits until the window has the keyboard focus: a window that has
    // just been mapped may not have it yet, and keys would go to the one before.
    bool waitForActive(const QString& window, int timeoutMs);

    // The window's place on the screen and its size, from xwininfo.
    std::optional<QRect> geometry(const QString& window);

    // Left click at a point given in the window's client pixels.
    bool click(const QString& window, QPoint point);
    // Types text through XTEST into whatever has the keyboard focus.
    bool type(const QString& text);
    // Presses key combinations in xdotool's names, one after the other ("ctrl+a", "Return").
    bool key(const QStringList& keys);

    // The clipboard's text as UTF-8; nothing when there is no owner or it cannot be read.
    std::optional<QByteArray> clipboard();
    // Puts text on the clipboard from a separate owner process, as another program would, and
    // waits until it can be read back. The owner ends when someone else takes the clipboard,
    // or with the session.
    bool offerClipboard(const QByteArray& text);
    // Waits until a program has fetched the offered text (a paste), beyond offerClipboard's
    // own read. A paste arrives when the program gets to the keys, after xdotool has returned;
    // offering something else before then would change what it pastes.
    bool waitForPaste(int timeoutMs);

    // The managed windows from bottom to top, as the window manager stacks them, in
    // xdotool's decimal ids.
    std::optional<QStringList> stackingOrder();

    // Every top-level window with its name and geometry, for failure messages.
    QString windowList();

    // Saves a picture of one window, or of the whole screen for "root".
    bool screenshot(const QString& window, const QString& file);

private:
    bool fail(const QString& message);

    QString authorityFile() const;
    bool writeCookie();

    std::unique_ptr<QTemporaryDir> m_authDir;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_clipboardOwner;
    std::unique_ptr<QProcess> m_windowManager;
    QString m_display;
    QString m_error;
};

// A program started on the session's server with its own runtime folder, so that its
// single-instance lock is private to the test. Killed on destruction if it still runs.
class StartedProgram
{
public:
    StartedProgram(XSession& session, const QString& program, const QString& runtimeDir,
                   const QStringList& arguments = {});
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Extra variables are set on top of the session's environment.
    bool start(const QProcessEnvironment& extra = {});
    QProcess& process() { return m_process; }
    // Waits until the program has ended by itself.
    bool waitForExit(int timeoutMs);
    // Everything the program has printed so far, for failure messages.
    QString output();

private:
    XSession& m_session;
    QString m_program;
    QString m_runtimeDir;
    QStringList m_arguments;
    QProcess m_process;
    QByteArray m_output;
};

// A folder for the program's lock that only the test can enter, as XDG_RUNTIME_DIR must be.
class PrivateRuntimeDir
{
public:
    PrivateRuntimeDir();
    bool isValid() const;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
