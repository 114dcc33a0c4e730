/*
 * Builds a throwaway cache folder for each data row, fills its class-data folder, calls
 * removeEarlierClassData() and checks what is left on disk. The layout column decides what
 * class-data is: a private folder, one others can write to, a link to a folder elsewhere, or
 * nothing. The current launcher class is placed in the same cache before the call, and is read
 * back afterwards to show that it was left alone.
 */
#include "EarlierClassData.h"
#include "LauncherClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The earlier version's class-data archives are removed from the user's cache folder at start,
// and nothing else is.
class TestEarlierClassData : public QObject
{
    Q_OBJECT

private slots:
    void archivesAreRemoved_data();
    void archivesAreRemoved();
};

namespace {

bool writeFile(const QString& path, QFile::Permissions permissions)
{
    QFile file(path);
    // Each step runs only if the one before succeeded. Permissions come last, since a file already
    // read-only could not be opened for writing. The space after \xf0 ends the hex escape; without
    // it the 'a' of "archive" would be read as another hex digit.
    return file.open(QIODevice::WriteOnly) && file.write("\xa8\xab\x0b\xf0 archive") > 0 &&
           file.setPermissions(permissions);
}

// Used for folders, where the execute bit is what lets the owner enter and reach the files.
const QFile::Permissions Private = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// As the JVM leaves an archive.
const QFile::Permissions ReadOnly = QFile::ReadOwner;

} // namespace

void TestEarlierClassData::archivesAreRemoved_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("present");   // in class-data, before
    QTest::addColumn<QStringList>("remaining"); // in class-data, after; folder gone when empty
    QTest::newRow("archives and an unfinished one")
        << "private"
        << QStringList{"0123abcd-89ef0123.jsa", "0123abcd-11112222.jsa",
                       "0123abcd-33334444.jsa.5f3a.part"}
        << QStringList{};
    QTest::newRow("a file not of ours stays, and the folder with it")
        << "private" << QStringList{"0123abcd-89ef0123.jsa", "notes.txt"}
        << QStringList{"notes.txt"};
    QTest::newRow("no folder") << "none" << QStringList{} << QStringList{};
#ifdef Q_OS_UNIX
    // On Unix only: on Windows, QFile::link() makes a shortcut file, not a link that leads into a
    // folder.
    QTest::newRow("folder others can write: left alone")
        << "shared" << QStringList{"0123abcd-89ef0123.jsa"} << QStringList{"0123abcd-89ef0123.jsa"};
    QTest::newRow("a link to a folder elsewhere: left alone")
        << "link" << QStringList{"0123abcd-89ef0123.jsa"} << QStringList{"0123abcd-89ef0123.jsa"};
#endif
}

void TestEarlierClassData::archivesAreRemoved()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, present);
    QFETCH(QStringList, remaining);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString cache = root.filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(cache));
    const QString folder = earlierClassDataFolder(cache);
    // Pins the folder's path, so that the files below are put where the removal looks.
    QCOMPARE(folder, cache + QStringLiteral("/class-data"));
    // The archives themselves where a link leads.
    const QString archives =
        layout == QLatin1String("link") ? root.filePath(QStringLiteral("elsewhere")) : folder;
    if (layout != QLatin1String("none")) {
        QVERIFY(QDir().mkpath(archives));
        // Set explicitly, because the permissions mkpath() gives depend on the process's umask.
        // "shared" adds write and enter for others to the owner's bits.
        QVERIFY(QFile::setPermissions(archives, layout == QLatin1String("shared")
                                                    ? Private | QFile::WriteOther | QFile::ExeOther
                                                    : Private));
        for (const QString& name : present)
            QVERIFY(writeFile(QDir(archives).filePath(name), ReadOnly));
    }
    // The link takes the name class-data, which is still free: in this layout mkpath() made only
    // the folder "elsewhere".
    if (layout == QLatin1String("link"))
        QVERIFY(QFile::link(archives, folder));
    // What this version keeps in the same cache.
    const LauncherPlacement launcher =
        placeLauncherClass(QDir(cache).filePath(QStringLiteral("launcher")));
    QVERIFY2(launcher.problem.isEmpty(), qPrintable(launcher.problem));

    removeEarlierClassData(cache);

    // No names remaining means that the folder itself must be gone. The "none" row passes here
    // too, as its folder was never made.
    if (remaining.isEmpty() && layout != QLatin1String("link")) {
        QVERIFY(!QFileInfo::exists(folder));
    } else {
        QStringList left = QDir(archives).entryList(QDir::Files);
        // Both lists are sorted the same way, so the order of names in a row does not matter.
        left.sort();
        remaining.sort();
        QCOMPARE(left, remaining);
    }
    // isSymLink() asks about the link itself, so this shows that class-data is still a link and
    // was not removed or replaced.
    if (layout == QLatin1String("link"))
        QVERIFY(QFileInfo(folder).isSymLink());
    QFile carried(launcher.folder + QStringLiteral("/KestruneLauncher.class"));
    QVERIFY(carried.open(QIODevice::ReadOnly));
    QCOMPARE(carried.readAll(), launcherClassFile());
    // Nothing else in the cache was touched.
    QStringList cacheEntries =
        QDir(cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // In some rows the folder stays and in others it goes; removeOne() does nothing when the name
    // is absent, so one comparison serves both.
    cacheEntries.removeOne(QStringLiteral("class-data"));
    QCOMPARE(cacheEntries, QStringList{QStringLiteral("launcher")});
}

// Only files are involved, so no GUI application is created and no display is needed.
QTEST_GUILESS_MAIN(TestEarlierClassData)
#include "tst_earlierclassdata.moc"
