#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The single-instance guard, seen from outside: real copies of the program started as
// separate processes, each scope being one user's runtime folder.
class TestGuard : public QObject
{
    Q_OBJECT

private slots:
    void secondCopyEndsAtOnce();
    void killedCopyDoesNotBlock();
    void oldLockOfALiveCopyStillHolds();
    void separateScopesDoNotBlockEachOther();

private:
    struct Scope
    {
        QTemporaryDir folder;
        QString lockFile() const { return folder.filePath(QStringLiteral("Kestrune.lock")); }
    };

    // Starts a copy in the scope; when it is to be the first, waits until it holds the lock.
    std::unique_ptr<QProcess> start(const Scope& scope, bool expectLock);
    static void stop(QProcess& copy);
};

std::unique_ptr<QProcess> TestGuard::start(const Scope& scope, bool expectLock)
{
    auto copy = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), scope.folder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    copy->setProcessEnvironment(environment);
    copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy->start(QStringLiteral(KESTRUNE_BINARY), {});
    if (!copy->waitForStarted(10000))
        qWarning("could not start the program");
    if (expectLock && !QTest::qWaitFor([&] { return QFileInfo::exists(scope.lockFile()); }, 10000))
        qWarning("the first copy took no lock");
    return copy;
}

void TestGuard::stop(QProcess& copy)
{
    copy.kill();
    copy.waitForFinished(10000);
}

void TestGuard::secondCopyEndsAtOnce()
{
    Scope scope;
    auto first = start(scope, true);
    auto second = start(scope, false);
    QVERIFY2(second->waitForFinished(5000), "the second copy kept running");
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // The first copy is untouched and still holds the lock.
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(QFileInfo::exists(scope.lockFile()));
    stop(*first);
}

void TestGuard::killedCopyDoesNotBlock()
{
    Scope scope;
    auto first = start(scope, true);
    stop(*first); // SIGKILL: no chance to release anything
    QVERIFY(QFileInfo::exists(scope.lockFile()));

    auto next = start(scope, true);
    QVERIFY2(!next->waitForFinished(1500), "a new copy must run after the first was killed");
    auto third = start(scope, false);
    QVERIFY(third->waitForFinished(5000));
    QCOMPARE(third->exitCode(), 0);
    stop(*next);
}

void TestGuard::oldLockOfALiveCopyStillHolds()
{
    Scope scope;
    auto first = start(scope, true);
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
    auto other = start(theirs, true);
    QVERIFY2(!other->waitForFinished(1500), "a copy in another scope must run");
    QCOMPARE(first->state(), QProcess::Running);
    stop(*other);
    stop(*first);
}

QTEST_GUILESS_MAIN(TestGuard)
#include "tst_guard.moc"
