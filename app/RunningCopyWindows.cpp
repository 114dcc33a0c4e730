#include "RunningCopy.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>

#include <qt_windows.h>

#include <string>

namespace {

// How long a later copy looks for the running copy's window, which is marked only once it
// has been made.
constexpr int AskTimeoutMs = 1000;
constexpr int RetryIntervalMs = 50;

// The name of the window property the running copy sets. It carries the lock's folder, so
// that only the window of the copy holding this user's lock matches.
std::wstring markName(const QString& folder, const QString& name)
{
    const QByteArray folderHash =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return (name + QStringLiteral(".RunningCopy.") + QString::fromLatin1(folderHash))
        .toStdWString();
}

struct Search
{
    const wchar_t* mark = nullptr;
    HWND found = nullptr;
};

BOOL CALLBACK findMarked(HWND window, LPARAM searchAddress)
{
    auto* search = reinterpret_cast<Search*>(searchAddress);
    if (!::GetPropW(window, search->mark))
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

// The mark on the running copy's window, taken off again when it ends.
class RunningCopy::Presence
{
public:
    Presence(const std::wstring& mark, HWND window) : m_mark(mark)
    {
        if (::SetPropW(window, m_mark.c_str(), reinterpret_cast<HANDLE>(1)))
            m_markedWindow = window;
    }
    ~Presence()
    {
        // A window's properties must be removed before it is destroyed.
        if (m_markedWindow && ::IsWindow(m_markedWindow))
            ::RemovePropW(m_markedWindow, m_mark.c_str());
    }
    Presence(const Presence&) = delete;
    Presence& operator=(const Presence&) = delete;

private:
    const std::wstring m_mark;
    HWND m_markedWindow = nullptr;
};

RunningCopy::RunningCopy(const QString& folder, const QString& name, QWidget* window,
                         QObject* parent)
    : QObject(parent), m_presence(std::make_unique<Presence>(
                           markName(folder, name), reinterpret_cast<HWND>(window->winId())))
{
}

RunningCopy::~RunningCopy() = default;

bool RunningCopy::askToComeForward(const QString& folder, const QString& name)
{
    const std::wstring mark = markName(folder, name);
    Search search;
    search.mark = mark.c_str();
    const QDeadlineTimer deadline(AskTimeoutMs);
    for (;;) {
        ::EnumWindows(findMarked, reinterpret_cast<LPARAM>(&search));
        if (search.found || deadline.hasExpired())
            break;
        QThread::msleep(RetryIntervalMs);
    }
    if (!search.found)
        return true;
    if (::IsIconic(search.found))
        ::ShowWindow(search.found, SW_RESTORE);
    // A process the user has just started may hand the foreground to another one.
    ::SetForegroundWindow(search.found);
    return true;
}
