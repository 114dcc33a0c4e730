#include "SingleInstanceGuard.h"

#include "PrivateFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// Names tried in turn in one folder; every copy tries them in the same order.
constexpr int NamesPerFolder = 3;

QString lockName(const QString& name, int attempt)
{
    return attempt == 0 ? name + QStringLiteral(".lock")
                        : QStringLiteral("%1-%2.lock").arg(name).arg(attempt + 1);
}

} // namespace

SingleInstanceGuard::Result SingleInstanceGuard::acquire()
{
    QStringList problems;
    // The runtime folder is made by the session, or by Qt when there is none; the cache
    // folder, the fallback, may have to be made.
    struct Place
    {
        QString folder;
        bool mayBeMade;
    };
    const Place places[] = {
        {QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), false},
        {QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation), true}};
    for (const auto& [folder, mayBeMade] : places) {
        if (folder.isEmpty())
            continue;
        if (mayBeMade && !QDir().mkpath(folder)) {
            problems.append(QStringLiteral("%1 cannot be made").arg(folder));
            continue;
        }
        // Another user able to write here could hold the lock first, or listen in our place.
        if (QString why; !isPrivateFolder(folder, &why)) {
            problems.append(why);
            continue;
        }
        for (int attempt = 0; attempt < NamesPerFolder; ++attempt) {
            const QString path = QDir(folder).filePath(lockName(m_name, attempt));
            switch (tryLock(path)) {
            case Attempt::Acquired:
                m_folder = folder;
                return Result::Acquired;
            case Attempt::Held:
                m_folder = folder;
                return Result::AlreadyRunning;
            case Attempt::Unusable:
                problems.append(QStringLiteral("%1: %2").arg(path, systemError()));
                break;
            }
        }
    }
    m_problem = problems.isEmpty() ? QStringLiteral("no runtime or cache folder")
                                   : problems.join(QStringLiteral("; "));
    return Result::Unavailable;
}
