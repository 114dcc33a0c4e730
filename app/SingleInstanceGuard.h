#pragma once

#include <QString>

#include <memory>

// Keeps a second copy of the program from running for the same user.
//
// "Another copy runs" is decided by a live holder only: the lock is a lock the system holds
// on a file for as long as the holding process lives (flock on Unix, LockFileEx on Windows)
// and drops when it dies, however it dies. What the file holds, how old it is and whether
// it was left behind never matter. Whatever else sits where the lock file belongs (a
// folder, a symlink, a pipe) is stepped around: the next of a few fixed names is used, the
// same for every copy, and so is a lock file of another user. The lock lives in the user's
// runtime folder, or in the user's cache folder when that one cannot be used; a folder is used
// only when it is the user's own and no one else can write to it.
//
// The lock's folder is also where a later copy could reach the running one.
class SingleInstanceGuard
{
public:
    enum class Result
    {
        Acquired,
        AlreadyRunning,
        Unavailable, // no lock could be made anywhere; problem() says why
    };

    explicit SingleInstanceGuard(const QString& name);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    Result acquire();

    // The folder of the lock that was acquired or found held.
    QString folder() const { return m_folder; }
    // Why no lock could be made, in one line.
    QString problem() const { return m_problem; }

private:
    enum class Attempt
    {
        Acquired,
        Held,
        Unusable, // something that is not our lock file is in the way
    };
    // The platform's part (SingleInstanceGuardUnix.cpp, SingleInstanceGuardWindows.cpp).
    Attempt tryLock(const QString& path);
    static QString systemError();

    class Lock; // the system's lock on the file, held for as long as it lives
    QString m_name;
    QString m_folder;
    QString m_problem;
    std::unique_ptr<Lock> m_lock;
};
