/*
 * Follows a ClassDataArchive through the life of a run: it is constructed for a jar, a launcher
 * and a Java release, jvmOptions() names a file to read or to write, and runEnded() or destruction
 * decides what stays in the folder. Each test plays several runs by making several objects over
 * one folder, then looks at the files left and at whether a further object would use an archive.
 * The order matters: the file is written after construction and before runEnded(). File times and
 * permissions are set by hand where a test depends on them.
 */
#include "ClassDataArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Which archive a run uses or writes, and what is kept of it afterwards. The JVM is played by
// the test: it writes the file the options name, as the JVM would at its exit. That the real
// JVM accepts these options and never puts the password into an archive is shown where the
// key tool runs (tst_keytooltraces).
class TestClassDataArchive : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each table row, so none of them sees
    // another's archives.
    void init();

    void firstRunWritesAndLaterRunsUse();
    void onlyARunThatWentWellKeepsItsArchive_data();
    void onlyARunThatWentWellKeepsItsArchive();
    void aChangeOfJarOrJavaMeansANewArchive_data();
    void aChangeOfJarOrJavaMeansANewArchive();
    void somethingElseInTheArchivesPlaceIsReplaced();
    void olderJavaGetsNoOptions();
    void runsAtTheSameTimeDoNotShareAFile();
    void leastRecentlyUsedArchivesGo();
#ifdef Q_OS_UNIX
    void folderOthersCanWriteIsNotUsed();
#endif

private:
    std::unique_ptr<ClassDataArchive> archiveFor(int feature = 17);
    // Empty when the option is absent, which is how the tests tell that a run was not given it.
    static QString optionValue(const ClassDataArchive& archive, const QString& option);
    // What the JVM does at its exit when told to write an archive.
    static void writeAsTheJvm(const ClassDataArchive& archive,
                              const QByteArray& content = QByteArray("\xa8\xab\x0b\xf0", 4) +
                                                          QByteArray(4096, 'c'));
    QStringList files() const;

    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_folder;
    QString m_jar;
    QString m_launcher;
};

void TestClassDataArchive::init()
{
    // Replacing the pointer deletes the previous scratch folder with its contents. The cache
    // folder below it is only named here, not made.
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_scratch->isValid());
    m_folder = m_scratch->filePath(QStringLiteral("cache/class-data"));
    m_jar = m_scratch->filePath(QStringLiteral("druid.jar"));
    m_launcher = m_scratch->filePath(QStringLiteral("java"));
    for (const QString& path : {m_jar, m_launcher}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("content");
    }
}

std::unique_ptr<ClassDataArchive> TestClassDataArchive::archiveFor(int feature)
{
    return std::make_unique<ClassDataArchive>(m_folder, m_jar, m_launcher, feature);
}

QString TestClassDataArchive::optionValue(const ClassDataArchive& archive, const QString& option)
{
    for (const QString& argument : archive.jvmOptions()) {
        // The equals sign is part of the match, so an option whose name merely begins the same way
        // is passed over. "-XX:SharedArchiveFile=/a/b" gives "/a/b".
        if (argument.startsWith(option + QLatin1Char('=')))
            return QDir::fromNativeSeparators(argument.mid(option.size() + 1));
    }
    return {};
}

void TestClassDataArchive::writeAsTheJvm(const ClassDataArchive& archive, const QByteArray& content)
{
    const QString path = optionValue(archive, QStringLiteral("-XX:ArchiveClassesAtExit"));
    QFile file(path);
    // Stops the run, since a test that writes no file could pass for the wrong reason.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly))
        qFatal("the run was not told where to write an archive");
    file.write(content);
    file.close();
    // The file is left without write permission, so what handles it afterwards must cope with a
    // read-only file.
    file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

QStringList TestClassDataArchive::files() const
{
    // Hidden files are listed too, so a leftover temporary file would show up in the counts. A
    // folder that does not exist gives an empty list.
    return QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
}

void TestClassDataArchive::firstRunWritesAndLaterRunsUse()
{
    auto first = archiveFor();
    QVERIFY(!first->usesArchive());
    QCOMPARE(optionValue(*first, QStringLiteral("-XX:SharedArchiveFile")), QString());
    // Written beside the archive's place, never straight into it.
    const QString written = optionValue(*first, QStringLiteral("-XX:ArchiveClassesAtExit"));
    QCOMPARE(QFileInfo(written).absolutePath(), QFileInfo(first->archivePath()).absolutePath());
    QVERIFY(written != first->archivePath());
    QVERIFY(first->jvmOptions().contains(QStringLiteral("-Xlog:cds*=off")));
#ifdef Q_OS_UNIX
    // The mask covers the group and other bits: the folder must be open to its owner alone.
    QCOMPARE(QFileInfo(m_folder).permissions() & 0x0077, QFileDevice::Permissions());
#endif
    writeAsTheJvm(*first);
    first->runEnded(true);
    // Exactly one file under the archive's own name: the written file has taken its place and left
    // nothing beside it.
    QCOMPARE(files(), QStringList{QFileInfo(first->archivePath()).fileName()});

    auto later = archiveFor();
    QVERIFY(later->usesArchive());
    QCOMPARE(optionValue(*later, QStringLiteral("-XX:SharedArchiveFile")), later->archivePath());
    // A run either reads an archive or writes one; here it must not be told to do both.
    QCOMPARE(optionValue(*later, QStringLiteral("-XX:ArchiveClassesAtExit")), QString());
    later->runEnded(true);
    // Destroying a run that only read the archive must leave the file where it is.
    later.reset();
    QCOMPARE(files().size(), 1);
}

void TestClassDataArchive::onlyARunThatWentWellKeepsItsArchive_data()
{
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QByteArray>("written"); // empty: the JVM wrote nothing
    QTest::addColumn<bool>("endedNormally"); // false: the run was dropped before its end
    // Begins with the same four bytes as writeAsTheJvm's default content, so that in the first and
    // last rows the content is not what gets the file dropped.
    const QByteArray archive = QByteArray("\xa8\xab\x0b\xf0", 4) + QByteArray(64, 'c');
    QTest::newRow("the tool failed") << false << archive << true;
    QTest::newRow("the JVM wrote no archive") << true << QByteArray() << true;
    QTest::newRow("the JVM wrote something else") << true << QByteArray("junk junk") << true;
    QTest::newRow("the run was dropped") << true << archive << false;
}

void TestClassDataArchive::onlyARunThatWentWellKeepsItsArchive()
{
    QFETCH(bool, succeeded);
    QFETCH(QByteArray, written);
    QFETCH(bool, endedNormally);
    auto run = archiveFor();
    // With nothing written, runEnded(true) has to cope with a missing file.
    if (!written.isEmpty())
        writeAsTheJvm(*run, written);
    if (endedNormally)
        run->runEnded(succeeded);
    // In the dropped row runEnded() was never called, so removing the written file is left to the
    // destructor.
    run.reset();
    QCOMPARE(files(), QStringList());
    QVERIFY(!archiveFor()->usesArchive());
}

void TestClassDataArchive::aChangeOfJarOrJavaMeansANewArchive_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("jar rewritten") << "jar";
    QTest::newRow("jar touched") << "jar time";
    QTest::newRow("another Java release") << "version";
    QTest::newRow("launcher replaced") << "launcher";
}

void TestClassDataArchive::aChangeOfJarOrJavaMeansANewArchive()
{
    QFETCH(QString, change);
    auto first = archiveFor();
    writeAsTheJvm(*first);
    first->runEnded(true);
    const QString old = first->archivePath();

    // Each row changes one thing only. The rows for the jar and the launcher keep the release at
    // 17, so a new archive can come only from the changed file.
    int feature = 17;
    if (change == QLatin1String("jar") || change == QLatin1String("launcher")) {
        QFile file(change == QLatin1String("jar") ? m_jar : m_launcher);
        QVERIFY(file.open(QIODevice::Append));
        // Appending takes the file from 7 bytes to 11.
        file.write("more");
    } else if (change == QLatin1String("jar time")) {
        QFile file(m_jar);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The content and size stay as they were; only the modification time moves back an hour.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    } else {
        feature = 21;
    }
    auto next = archiveFor(feature);
    // The change shows in the archive's path itself, so an outdated archive is not found in the
    // first place.
    QVERIFY(next->archivePath() != old);
    QVERIFY(!next->usesArchive());
    writeAsTheJvm(*next);
    next->runEnded(true);
    // The new archive replaces the jar's old one.
    QCOMPARE(files(), QStringList{QFileInfo(next->archivePath()).fileName()});
}

void TestClassDataArchive::somethingElseInTheArchivesPlaceIsReplaced()
{
    // This short-lived object also sees to it that the folder exists: QFile would not create it,
    // and opening the junk file would fail.
    const QString place = archiveFor()->archivePath();
    QFile junk(place);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not an archive");
    junk.close();

    auto run = archiveFor();
    // A file in the right place is not enough; its content is looked at before it is used.
    QVERIFY(!run->usesArchive());
    writeAsTheJvm(*run);
    run->runEnded(true);
    QVERIFY(archiveFor()->usesArchive());
    QCOMPARE(files().size(), 1);
}

void TestClassDataArchive::olderJavaGetsNoOptions()
{
    for (const int feature : {8, 11, 12}) {
        auto run = archiveFor(feature);
        QCOMPARE(run->jvmOptions(), QStringList());
        // Reporting success must do no harm when the run was never told to write anything.
        run->runEnded(true);
    }
    QVERIFY(!QFileInfo::exists(m_folder) || files().isEmpty());
}

void TestClassDataArchive::runsAtTheSameTimeDoNotShareAFile()
{
    // Both are made before either has written, so neither finds an archive and both are told to
    // write one.
    auto one = archiveFor();
    auto two = archiveFor();
    QVERIFY(optionValue(*one, QStringLiteral("-XX:ArchiveClassesAtExit")) !=
            optionValue(*two, QStringLiteral("-XX:ArchiveClassesAtExit")));
    writeAsTheJvm(*one);
    writeAsTheJvm(*two);
    one->runEnded(true);
    // The second run ends when the first one's archive is already in place. One usable file must
    // remain, and no temporary one.
    two->runEnded(true);
    QVERIFY(archiveFor()->usesArchive());
    QCOMPARE(files().size(), 1);
}

void TestClassDataArchive::leastRecentlyUsedArchivesGo()
{
    const auto archiveOf = [&](int jar) {
        // These jars are never created on disk; their paths alone tell the archives apart.
        return std::make_unique<ClassDataArchive>(
            m_folder, m_scratch->filePath(QStringLiteral("druid-%1.jar").arg(jar)), m_launcher, 17);
    };
    const int kept = ClassDataArchive::ArchivesKept;
    // Fills the folder just to its limit, so nothing is removed yet. The test needs a limit of at
    // least 2, or jar 1 would be the newcomer itself.
    for (int jar = 0; jar < kept; ++jar) {
        auto first = archiveOf(jar);
        writeAsTheJvm(*first);
        first->runEnded(true);
        // Made one hour apart, jar 0's the oldest.
        QFile::setPermissions(first->archivePath(), QFile::ReadOwner | QFile::WriteOwner);
        // Setting a file's time needs it open for writing, which the permissions given by
        // writeAsTheJvm would refuse.
        QFile made(first->archivePath());
        QVERIFY(made.open(QIODevice::ReadWrite));
        // Jar 0's archive becomes as many hours old as archives are kept, and the last one's an
        // hour old.
        QVERIFY(made.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600 * (jar - kept)),
                                 QFileDevice::FileModificationTime));
    }
    auto again = archiveOf(0);
    QVERIFY(again->usesArchive());
    // Use renews an archive's standing: jar 0's was the oldest, and from here on jar 1's is next
    // to go.
    again->runEnded(true);

    // One archive more than the limit, so exactly one has to go.
    auto newcomer = archiveOf(kept);
    writeAsTheJvm(*newcomer);
    newcomer->runEnded(true);
    QCOMPARE(files().size(), kept);
    QVERIFY(archiveOf(0)->usesArchive());
    QVERIFY2(!archiveOf(1)->usesArchive(), "jar 1's archive, the least recently used, goes");
    QVERIFY(archiveOf(kept)->usesArchive());
}

#ifdef Q_OS_UNIX
void TestClassDataArchive::folderOthersCanWriteIsNotUsed()
{
    // Made beforehand with open permissions, because a folder the class makes itself is closed to
    // others.
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::WriteOther | QFile::ExeOther));
    auto run = archiveFor();
    // The run goes ahead without an archive: it is told neither to read one from this folder nor
    // to write one there.
    QCOMPARE(run->jvmOptions(), QStringList());
}
#endif

QTEST_APPLESS_MAIN(TestClassDataArchive)
#include "tst_classdataarchive.moc"
