#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <qt_windows.h>

#include <memory>
#include <optional>

namespace {

// The caption of the program's window: its title and version.
const QString WindowCaption = QStringLiteral("Kestrune" KESTRUNE_PROJECT_VERSION);

struct WindowSearch
{
    DWORD pid = 0;
    HWND found = nullptr;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t caption[256];
    const int length = GetWindowTextW(window, caption, 256);
    if (owner == search->pid && IsWindowVisible(window) &&
        QString::fromWCharArray(caption, length) == WindowCaption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window of the process with the program's caption, if there is one.
HWND programWindow(qint64 pid)
{
    WindowSearch search{DWORD(pid)};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Whether a process holds the guard's lock, checked as the program takes it: the first byte of
// "Kestrune.lock" in the runtime folder, locked with LockFileEx in a file every copy opens
// sharing everything. Nothing when there is no such file or it cannot be tried. The lock is
// taken and let go at once when it is free: call it only while no copy is starting.
std::optional<bool> lockIsHeld()
{
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                             .filePath(QStringLiteral("Kestrune.lock"));
    const HANDLE file =
        CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    OVERLAPPED start{};
    const bool taken =
        LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start);
    const DWORD error = GetLastError();
    if (taken)
        UnlockFileEx(file, 0, 1, 0, &start);
    CloseHandle(file);
    if (taken)
        return false;
    if (error == ERROR_LOCK_VIOLATION)
        return true;
    return std::nullopt;
}

} // namespace

// The single-instance guard on Windows, with the real program on Wine's desktop: one copy per
// user, and a copy that was killed does not keep the next one out.
class TestWindowsGuard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void secondCopyEndsWhileTheFirstRuns();
    void newStartAfterAKillOpensTheWindow();

private:
    QProcess* start();
    // Waits for the copy's window; false when none appears.
    bool showsItsWindow(QProcess& copy);

    std::vector<std::unique_ptr<QProcess>> m_copies;
};

void TestWindowsGuard::cleanup()
{
    for (const auto& copy : m_copies) {
        copy->kill();
        copy->waitForFinished(10000);
    }
    m_copies.clear();
}

QProcess* TestWindowsGuard::start()
{
    auto copy = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tests run offscreen; the program here draws real windows.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("windows"));
    copy->setProcessEnvironment(environment);
    copy->setProcessChannelMode(QProcess::ForwardedChannels);
    copy->start(QStringLiteral(KESTRUNE_BINARY), {});
    if (!copy->waitForStarted(10000))
        qWarning("could not start the program");
    m_copies.push_back(std::move(copy));
    return m_copies.back().get();
}

bool TestWindowsGuard::showsItsWindow(QProcess& copy)
{
    return QTest::qWaitFor([&] { return programWindow(copy.processId()) != nullptr; }, 30000);
}

void TestWindowsGuard::secondCopyEndsWhileTheFirstRuns()
{
    QProcess* first = start();
    QVERIFY2(showsItsWindow(*first), "the first copy shows no window");
    RECT client{};
    QVERIFY(GetClientRect(programWindow(first->processId()), &client));
    QCOMPARE(client.right - client.left, 474);
    QCOMPARE(client.bottom - client.top, 451);
    QCOMPARE(lockIsHeld(), std::optional<bool>(true));

    QProcess* second = start();
    QVERIFY2(second->waitForFinished(10000), "the second copy kept running");
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(programWindow(first->processId()) != nullptr);
    QCOMPARE(lockIsHeld(), std::optional<bool>(true));
}

void TestWindowsGuard::newStartAfterAKillOpensTheWindow()
{
    QProcess* first = start();
    QVERIFY2(showsItsWindow(*first), "the first copy shows no window");
    QCOMPARE(lockIsHeld(), std::optional<bool>(true));
    first->kill(); // TerminateProcess: no chance to let go of anything
    QVERIFY(first->waitForFinished(10000));
    // The system let go of it with the process.
    QVERIFY(QTest::qWaitFor([] { return lockIsHeld() == std::optional<bool>(false); }, 10000));

    QProcess* next = start();
    QVERIFY2(showsItsWindow(*next), "a new copy must open its window after the first was killed");
    QCOMPARE(next->state(), QProcess::Running);
    QCOMPARE(lockIsHeld(), std::optional<bool>(true));
}

QTEST_GUILESS_MAIN(TestWindowsGuard)
#include "tst_windowsguard.moc"
