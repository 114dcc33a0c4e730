#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The single-instance guard, seen from outside: real copies of the program started as
// separate processes, each scope being one user's runtime and cache folders.
class TestGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondCopyEndsAtOnce();
    void killedCopyDoesNotBlock();
    void oldLockOfALiveCopyStillHolds();
    void separateScopesDoNotBlockEachOther();
    void onlyALiveHolderBlocks_data();
    void onlyALiveHolderBlocks();
    void onlyTheUsersOwnPlacesAreUsed_data();
    void onlyTheUsersOwnPlacesAreUsed();

private:
    struct Scope
    {
        QTemporaryDir folder;
        // Where the runtime folder would be made when the session names none.
        bool withoutRuntimeFolder = false;
        QString runtimeFolder() const { return folder.path(); }
        QString cacheFolder() const { return folder.filePath(QStringLiteral("cache")); }
        QString temporaryFolder() const { return folder.filePath(QStringLiteral("tmp")); }
        QString lockFile() const { return folder.filePath(QStringLiteral("Kestrune.lock")); }
    };

    // Starts a copy in the scope; when it is to be the first, waits until it holds a lock.
    std::unique_ptr<QProcess> start(const Scope& scope, bool expectLock);
    static void stop(QProcess& copy);
    static bool holdsALock(const QProcess& copy);
#ifdef Q_OS_UNIX
    // Without a session's runtime folder the program falls back to one in the temporary
    // folder, named after the user: puts someone else's file in its place.
    static bool squatRuntimeFolder(Scope& scope);
#endif
    // Still running and holding the lock: a copy that ended, or runs without a lock, is not.
    static bool runsWithALock(const QProcess& copy);
    static bool holdsLockOn(const QProcess& copy, const QString& file);
};

bool TestGuard::holdsLockOn(const QProcess& copy, const QString& file)
{
#ifdef Q_OS_LINUX
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF": the holder and the file's inode.
    struct stat status = {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray pid = QByteArray::number(copy.processId());
    const QByteArray inode = ':' + QByteArray::number(quint64(status.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 5 && fields.at(1) == "FLOCK" && fields.at(4) == pid &&
            fields.at(5).endsWith(inode))
            return true;
    }
    return false;
#else
    Q_UNUSED(copy);
    Q_UNUSED(file);
    return false;
#endif
}

bool TestGuard::holdsALock(const QProcess& copy)
{
#ifdef Q_OS_LINUX
    // Every lock held on the system, with its holder's process id:
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF".
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray pid = QByteArray::number(copy.processId());
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 4 && fields.at(1) == "FLOCK" && fields.at(4) == pid)
            return true;
    }
    return false;
#else
    Q_UNUSED(copy);
    return false;
#endif
}

#ifdef Q_OS_UNIX
bool TestGuard::squatRuntimeFolder(Scope& scope)
{
    scope.withoutRuntimeFolder = true;
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || !QDir().mkpath(scope.temporaryFolder()))
        return false;
    QFile squatter(
        QDir(scope.temporaryFolder())
            .filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name)));
    return squatter.open(QIODevice::WriteOnly);
}
#endif

bool TestGuard::runsWithALock(const QProcess& copy)
{
    return copy.state() == QProcess::Running && holdsALock(copy);
}

std::unique_ptr<QProcess> TestGuard::start(const Scope& scope, bool expectLock)
{
    auto copy = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (scope.withoutRuntimeFolder) {
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("TMPDIR"), scope.temporaryFolder());
    } else {
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), scope.runtimeFolder());
    }
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), scope.cacheFolder());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    copy->setProcessEnvironment(environment);
    copy->start(QStringLiteral(KESTRUNE_BINARY), {});
    if (!copy->waitForStarted(10000))
        qWarning("could not start the program");
    if (expectLock && !QTest::qWaitFor([&] { return holdsALock(*copy); }, 10000))
        qWarning("the first copy took no lock");
    return copy;
}

void TestGuard::stop(QProcess& copy)
{
    copy.kill();
    copy.waitForFinished(10000);
}

void TestGuard::initTestCase()
{
#ifndef Q_OS_LINUX
    // Every check here asks which copy holds a lock, and /proc/locks is where that is read.
    // On Windows and macOS Qt also takes the runtime and cache folders from the system, not
    // from XDG_RUNTIME_DIR and XDG_CACHE_HOME, so the scopes would not keep copies apart.
    // tests/windows/tst_windowsguard checks the guard on Windows.
    QSKIP("the copies' locks are read from /proc/locks, and scopes are XDG folders: Linux only");
#endif
}

void TestGuard::secondCopyEndsAtOnce()
{
    Scope scope;
    auto first = start(scope, true);
    QVERIFY(runsWithALock(*first));
    auto second = start(scope, false);
    QVERIFY2(second->waitForFinished(5000), "the second copy kept running");
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // The first copy is untouched and still holds the lock.
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(QFileInfo::exists(scope.lockFile()));
    QVERIFY(holdsALock(*first));
    stop(*first);
}

void TestGuard::killedCopyDoesNotBlock()
{
    Scope scope;
    auto first = start(scope, true);
    QVERIFY(runsWithALock(*first));
    stop(*first); // SIGKILL: no chance to release anything
    QVERIFY(QFileInfo::exists(scope.lockFile()));

    auto next = start(scope, true);
    QVERIFY2(runsWithALock(*next), "a new copy must run and lock after the first was killed");
    auto third = start(scope, false);
    QVERIFY(third->waitForFinished(5000));
    QCOMPARE(third->exitCode(), 0);
    stop(*next);
}

void TestGuard::oldLockOfALiveCopyStillHolds()
{
    Scope scope;
    auto first = start(scope, true);
    QVERIFY(runsWithALock(*first));
    // As if the first copy had been open for hours.
    QFile lock(scope.lockFile());
    QVERIFY(lock.open(QIODevice::ReadWrite));
    const QDateTime hoursAgo = QDateTime::currentDateTime().addSecs(-3 * 3600);
    QVERIFY(lock.setFileTime(hoursAgo, QFileDevice::FileModificationTime));
    lock.close();

    auto second = start(scope, false);
    QVERIFY2(second->waitForFinished(5000), "an old lock of a live copy must still hold");
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    stop(*first);
}

void TestGuard::separateScopesDoNotBlockEachOther()
{
    Scope mine;
    Scope theirs;
    auto first = start(mine, true);
    QVERIFY(runsWithALock(*first));
    auto other = start(theirs, true);
    QVERIFY2(runsWithALock(*other), "a copy in another scope must run and lock");
    QVERIFY(runsWithALock(*first));
    stop(*other);
    stop(*first);
}

void TestGuard::onlyALiveHolderBlocks_data()
{
    // What is at the lock's place when a copy starts; whether that copy must run, and
    // whether a copy started next to it must then end at once (the guard works) or run
    // too (no guard could be made, which the first copy says in one line).
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<bool>("guarded");
    QTest::newRow("nothing yet") << "nothing" << true << true;
    QTest::newRow("empty file") << "empty" << true << true;
    QTest::newRow("junk") << "junk" << true << true;
    QTest::newRow("dangling symlink") << "dangling" << true << true;
    QTest::newRow("folder at the path") << "folder" << true << true;
    QTest::newRow("left by a killed copy") << "killed" << true << true;
    QTest::newRow("left by a copy killed at start") << "killed at start" << true << true;
    QTest::newRow("held by a live copy") << "live" << false << true;
    QTest::newRow("runtime folder unusable") << "no runtime" << true << true;
    QTest::newRow("no folder usable at all") << "nowhere" << true << false;
}

void TestGuard::onlyALiveHolderBlocks()
{
    QFETCH(QString, state);
    QFETCH(bool, runs);
    QFETCH(bool, guarded);
    Scope scope;
    QVERIFY(scope.folder.isValid());
    std::unique_ptr<QProcess> holder;
    const QString lock = scope.lockFile();
    if (state == QLatin1String("empty") || state == QLatin1String("junk")) {
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (state == QLatin1String("junk"))
            file.write(QByteArray("\xff\xfe junk\0\n99999999\nno host\n", 26));
    } else if (state == QLatin1String("dangling")) {
        QVERIFY(QFile::link(scope.folder.filePath(QStringLiteral("gone")), lock));
    } else if (state == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(QDir(lock).filePath(QStringLiteral("inside"))));
    } else if (state == QLatin1String("killed")) {
        auto killed = start(scope, true);
        QVERIFY(runsWithALock(*killed));
        stop(*killed);
    } else if (state == QLatin1String("killed at start")) {
        auto killed = start(scope, false);
        stop(*killed);
    } else if (state == QLatin1String("live")) {
        holder = start(scope, true);
        QVERIFY(runsWithALock(*holder));
    } else if (state == QLatin1String("no runtime") || state == QLatin1String("nowhere")) {
#ifdef Q_OS_UNIX
        QVERIFY(squatRuntimeFolder(scope));
        if (state == QLatin1String("nowhere")) {
            // And a file where the cache folder would be.
            QFile cache(scope.cacheFolder());
            QVERIFY(cache.open(QIODevice::WriteOnly));
        }
#else
        QSKIP("the runtime folder's fallback is a Unix matter");
#endif
    }

    auto copy = start(scope, false);
    if (!runs) {
        QVERIFY2(copy->waitForFinished(5000), "a copy must end while another one runs");
        QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy->exitCode(), 0);
        QCOMPARE(holder->state(), QProcess::Running);
        stop(*holder);
        return;
    }
    if (guarded) {
        if (!QTest::qWaitFor([&] { return runsWithALock(*copy); }, 10000))
            QFAIL(qPrintable(QStringLiteral("the copy runs without a lock, or ended with %1: %2")
                                 .arg(copy->exitCode())
                                 .arg(QString::fromLocal8Bit(copy->readAllStandardError()))));
        auto second = start(scope, false);
        QVERIFY2(second->waitForFinished(5000), "the guard let a second copy run");
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(runsWithALock(*copy));
        stop(*copy);
        return;
    }

    // No guard could be made: each copy says so in one line and runs all the same.
    const auto saysNoGuard = [](QProcess& process, QByteArray& errors) {
        return QTest::qWaitFor(
            [&] {
                errors += process.readAllStandardError();
                return errors.contains("single-instance") || process.state() != QProcess::Running;
            },
            10000);
    };
    QByteArray errors;
    QVERIFY2(saysNoGuard(*copy, errors), "the copy neither ran on nor said why");
    auto second = start(scope, false);
    QByteArray secondErrors;
    QVERIFY2(saysNoGuard(*second, secondErrors), "the second copy neither ran on nor said why");
    QVERIFY2(second->state() == QProcess::Running, "without a guard every copy must run");
    QVERIFY2(copy->state() == QProcess::Running, errors.constData());
    stop(*second);
    stop(*copy);
    errors += copy->readAllStandardError();
    const QList<QByteArray> lines = errors.trimmed().split('\n');
    const qsizetype said = std::count_if(lines.begin(), lines.end(), [](const QByteArray& line) {
        return line.contains("single-instance");
    });
    QVERIFY2(said == 1, errors.constData());
}

void TestGuard::onlyTheUsersOwnPlacesAreUsed_data()
{
    // What another local user could have prepared, and the lock file the copy must take
    // instead: the next name in the runtime folder, or none at all. (Qt itself refuses a
    // runtime folder of the wrong owner or mode; the cache folder is the guard's to check.)
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("expectedLock");
    QTest::newRow("cache folder writable by others") << "open cache" << QString();
    QTest::newRow("cache folder of another user") << "foreign cache" << QString();
    QTest::newRow("lock file of another user") << "foreign lock"
                                               << "Kestrune-2.lock";
}

void TestGuard::onlyTheUsersOwnPlacesAreUsed()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, state);
    QFETCH(QString, expectedLock);
    // "nobody" on Debian and most systems; any id other than ours serves.
    constexpr uid_t otherUser = 65534;
    if (state != QLatin1String("open cache") && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    Scope scope;
    QVERIFY(scope.folder.isValid());
    if (state == QLatin1String("foreign lock")) {
        QFile lock(scope.lockFile());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QCOMPARE(::fchown(lock.handle(), otherUser, otherUser), 0);
    } else {
        // No runtime folder to be had (as in onlyALiveHolderBlocks), so the cache folder is
        // the only place left, and it is not the user's alone.
        QVERIFY(squatRuntimeFolder(scope));
        QVERIFY(QDir().mkpath(scope.cacheFolder()));
        const QByteArray cache = QFile::encodeName(scope.cacheFolder());
        if (state == QLatin1String("open cache"))
            QCOMPARE(::chmod(cache.constData(), 0777), 0);
        else
            QCOMPARE(::chown(cache.constData(), otherUser, otherUser), 0);
    }
    auto copy = start(scope, false);
    if (expectedLock.isEmpty()) {
        // It runs, unguarded, and has put nothing in the other user's reach.
        QByteArray errors;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         errors += copy->readAllStandardError();
                         return errors.contains("single-instance") ||
                                copy->state() != QProcess::Running;
                     },
                     10000),
                 "the copy neither ran on nor said why");
        QVERIFY2(copy->state() == QProcess::Running, errors.constData());
        QVERIFY(!holdsALock(*copy));
        QVERIFY(QDir(scope.cacheFolder()).isEmpty());
    } else {
        const QString expected = scope.folder.filePath(expectedLock);
        QVERIFY2(QTest::qWaitFor([&] { return holdsLockOn(*copy, expected); }, 10000),
                 qPrintable(expected));
        // And the guard works there: a second copy ends at once.
        auto second = start(scope, false);
        QVERIFY2(second->waitForFinished(5000), "a second copy must end");
    }
    stop(*copy);
#else
    QSKIP("locks are read from /proc/locks");
#endif
}

QTEST_GUILESS_MAIN(TestGuard)
#include "tst_guard.moc"
