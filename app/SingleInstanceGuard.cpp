#include "SingleInstanceGuard.h"

#include <QDir>
#include <QStandardPaths>

SingleInstanceGuard::SingleInstanceGuard(const QString& name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty())
        m_path = QDir(folder).filePath(name + QStringLiteral(".lock"));
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire()
{
    if (m_path.isEmpty())
        return Result::Unavailable;
    m_lock = std::make_unique<QLockFile>(m_path);
    // A copy that has been open for hours still holds the lock; a dead one is recognised
    // by its process id, not by the lock's age.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Result::Acquired;
    return m_lock->error() == QLockFile::LockFailedError ? Result::AlreadyRunning
                                                         : Result::Unavailable;
}
