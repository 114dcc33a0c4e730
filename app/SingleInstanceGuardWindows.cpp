#include "SingleInstanceGuard.h"

#include <qt_windows.h>

// LockFileEx on an open handle: the system drops it when the process ends, however it ends.
class SingleInstanceGuard::Lock
{
public:
    explicit Lock(HANDLE file) : m_file(file) {}
    // The file stays: removing it could let two copies lock two different files.
    ~Lock() { ::CloseHandle(m_file); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    const HANDLE m_file;
};

SingleInstanceGuard::SingleInstanceGuard(const QString& name) : m_name(name) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

SingleInstanceGuard::Attempt SingleInstanceGuard::tryLock(const QString& path)
{
    // Opened in a way that lets others open it too, so that only the lock decides.
    const HANDLE file =
        ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Attempt::Unusable;
    OVERLAPPED start{};
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start)) {
        m_lock = std::make_unique<Lock>(file);
        return Attempt::Acquired;
    }
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    ::SetLastError(error);
    return error == ERROR_LOCK_VIOLATION ? Attempt::Held : Attempt::Unusable;
}

QString SingleInstanceGuard::systemError()
{
    return QString::number(::GetLastError());
}
