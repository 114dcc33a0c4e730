#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second copy of the program from running for the same user.
//
// The lock lives in the user's own runtime folder, is held for as long as the process
// lives, never expires by age, and is given up by the system when the process dies, so a
// crashed copy never blocks the next start.
class SingleInstanceGuard
{
public:
    enum class Result
    {
        Acquired,
        AlreadyRunning,
        Unavailable, // the lock could not be made at all
    };

    explicit SingleInstanceGuard(const QString& name);

    Result acquire();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
