/*
 * Builds small file trees from one-line descriptions, points the Java finder at them and compares
 * what it reports with short strings such as "user:home/.jdks/good". init makes a fresh temporary
 * root, layOut fills it, roots turns the same relative names into search roots, and describe turns
 * a found Java back into a name relative to the root. The root has to exist before layOut or roots
 * is called, since both build their paths with at. findsInOrder compares the full list from
 * javasAt and then the single answer of findJava, so both ways of asking are held to one order.
 */
#include "JavaFinder.h"
#include "JavaPlaces.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <QSettings>
#include <QUuid>
#else
#include <unistd.h>
#endif

// The Java finder on a made-up machine in a temporary folder: a user's home with the folders
// the JDK tools fill, folders standing for the system's, JAVA_HOME and the search path, and on
// Windows installers' registry keys under a key of the test's own.
class TestJavaFinder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test calls a _data function before init has made a root for its rows, so the rows hold
    // relative names and the test resolves them.
    void findsInOrder_data();
    void findsInOrder();
    void releaseIsRead_data();
    void releaseIsRead();
    void homeIsReadAgainWhenItsLauncherIsReplaced();
#ifdef Q_OS_WIN
    void registryIsOnlyRead();
#endif

private:
    QString at(const QString& relative) const
    {
        // Needs a live m_root, which exists from init to cleanup. The argument has to be relative:
        // filePath does not join an absolute path to the root.
        return m_root->filePath(relative);
    }
    // What a row lays out, one item a string, fields split at '|':
    //   jdk|<home>|<JAVA_VERSION>|<IMPLEMENTOR>  a home with a launcher and a release file
    //                                            (no release file when the version is "-")
    //   release|<home>|<JAVA_VERSION>            a release file and no launcher
    //   file|<path>|<content>                    any file; a launcher that cannot run, say
    //   link|<path>|<target>                     a symbolic link (Unix)
    //   onpath|<folder>|<home or empty>          a launcher in a folder of the search path:
    //                                            a link to the home's, or a script of its own
    //   unreadable|<folder>                      a folder no one may read (Unix, not root)
    //   registry|<key/version/value>|<home>      Windows: a value under the test's key
    bool layOut(const QStringList& items);
    JavaSearchRoots roots(const QStringList& javaHomes) const;
    // "<place>:<home relative to the root>", or "<place>:=<launcher>" when no home is known.
    QString describe(const FoundJava& java) const;

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_registryKey; // Windows: the test's own key under HKEY_CURRENT_USER\Software
    QStringList m_unreadable;
};

namespace {

// Every Java found, in the order a press prefers them: each launcher once, at its first place.
// What the search would fall back on, one place after another.
QList<FoundJava> allJavas(const JavaSearchRoots& roots)
{
    QList<FoundJava> all;
    QSet<QString> launchers; // resolved, so that a home reached twice through links counts once
    for (const JavaPlace place : JavaPlacesInOrder) {
        for (FoundJava& java : javasAt(place, roots)) {
            // A link path1/java to sys/jvm/jdk/bin/java and that file itself have different paths
            // but one canonical path, so the second to turn up is dropped.
            const QString resolved = QFileInfo(java.launcher).canonicalFilePath();
            if (!launchers.contains(resolved)) {
                launchers.insert(resolved);
                all.append(std::move(java));
            }
        }
    }
    return all;
}

// Makes the missing parent folders first, since open does not. Opening with WriteOnly empties an
// existing file, so a release file can be rewritten in place. Empty content counts as success: 0
// bytes written equals a size of 0.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(content) == content.size();
}

// The permissions are set after writing because a newly made file has no execute permission, and
// on Unix a launcher without it is passed over.
bool writeLauncher(const QString& path)
{
    return writeFile(path, "#!/bin/sh\nexit 0\n") &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString launcherIn(const QString& home)
{
    return home + QStringLiteral("/bin/") + javaLauncherName();
}

// With "17.0.2" and "X" this gives IMPLEMENTOR_VERSION, JAVA_VERSION="17.0.2", IMPLEMENTOR="X" and
// OS_NAME, in that order. The first line catches a reader that matches a key by its beginning: it
// would take Not-a-vendor-1 for the vendor.
QByteArray releaseFile(const QString& version, const QString& vendor)
{
    QByteArray text = "IMPLEMENTOR_VERSION=\"Not-a-vendor-1\"\n";
    if (!version.isEmpty())
        text += "JAVA_VERSION=\"" + version.toUtf8() + "\"\n";
    if (!vendor.isEmpty())
        text += "IMPLEMENTOR=\"" + vendor.toUtf8() + "\"\n";
    return text + "OS_NAME=\"Linux\"\n";
}

const char* placeName(JavaPlace place)
{
    switch (place) {
    case JavaPlace::Path:
        return "path";
    case JavaPlace::JavaHome:
        return "javahome";
    case JavaPlace::User:
        return "user";
    case JavaPlace::System:
        return "system";
    }
    return "?";
}

} // namespace

void TestJavaFinder::initTestCase()
{
#ifdef Q_OS_WIN
    // Id128 writes the UUID as 32 hexadecimal digits without braces or dashes. A name of its own
    // keeps two runs at the same time apart.
    m_registryKey = QStringLiteral("Kestrune-test-") + QUuid::createUuid().toString(QUuid::Id128);
#endif
}

void TestJavaFinder::cleanupTestCase()
{
#ifdef Q_OS_WIN
    QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
        .remove(m_registryKey);
#endif
}

void TestJavaFinder::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
}

void TestJavaFinder::cleanup()
{
    // Order matters: deleting the root means listing its folders, so they get their permissions
    // back while it still exists.
    for (const QString& folder : std::as_const(m_unreadable))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_unreadable.clear();
    m_root.reset();
#ifdef Q_OS_WIN
    QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
        .remove(m_registryKey);
#endif
}

// Works through the items in order and stops at the first that fails, so an item may build on
// earlier ones. The warning names the item, and false fails the calling test.
bool TestJavaFinder::layOut(const QStringList& items)
{
    for (const QString& item : items) {
        // Empty fields are kept: "onpath|path2|" splits into three fields, the last one empty.
        // value() gives an empty string past the end, so an item may also leave trailing fields
        // out.
        const QStringList field = item.split(QLatin1Char('|'));
        const QString kind = field.value(0);
        const QString path = at(field.value(1));
        // Stays false for a kind that no branch knows, so a misspelt item fails the row. On Unix
        // that includes registry items.
        bool made = false;
        if (kind == QLatin1String("jdk")) {
            // "-" skips the release file, while an empty version writes one that has no
            // JAVA_VERSION line.
            made = writeLauncher(launcherIn(path)) &&
                   (field.value(2) == QLatin1String("-") ||
                    writeFile(path + QStringLiteral("/release"),
                              releaseFile(field.value(2), field.value(3))));
        } else if (kind == QLatin1String("release")) {
            made = writeFile(path + QStringLiteral("/release"), releaseFile(field.value(2), {}));
        } else if (kind == QLatin1String("file")) {
            made = writeFile(path, field.value(2).toUtf8());
        } else if (kind == QLatin1String("link")) {
            // QFile::link takes the target first and does not ask whether it exists, so rows can
            // make links to nothing and links to themselves.
            made = QDir().mkpath(QFileInfo(path).path()) && QFile::link(at(field.value(2)), path);
        } else if (kind == QLatin1String("onpath")) {
            const QString launcher = path + QLatin1Char('/') + javaLauncherName();
            // With a home named, the launcher is a link that can be followed back to that home.
            // Without one it is a script with no home around it, which describe shows with a "=".
            made =
                field.value(2).isEmpty()
                    ? writeLauncher(launcher)
                    : QDir().mkpath(path) && QFile::link(launcherIn(at(field.value(2))), launcher);
        } else if (kind == QLatin1String("unreadable")) {
            // An empty permission set takes reading, writing and entering from the owner as well.
            // The path is noted even when this fails, so cleanup still covers it.
            made = QDir().mkpath(path) && QFile::setPermissions(path, {});
            m_unreadable.append(path);
        }
#ifdef Q_OS_WIN
        else if (kind == QLatin1String("registry")) {
            // QSettings splits a key at its slashes: JavaSoft/JDK/17/JavaHome becomes the value
            // JavaHome in the key JavaSoft\JDK\17.
            QSettings registry(QStringLiteral("HKEY_CURRENT_USER\\Software\\") + m_registryKey,
                               QSettings::NativeFormat);
            registry.setValue(field.value(1), QDir::toNativeSeparators(at(field.value(2))));
            registry.sync();
            made = registry.status() == QSettings::NoError;
        }
#endif
        if (!made) {
            qWarning("could not lay out %s", qPrintable(item));
            return false;
        }
    }
    return true;
}

// "jh" becomes a path under the root, "raw:jh" stays jh, and "raw:" alone gives an empty value, as
// when JAVA_HOME is set to nothing.
JavaSearchRoots TestJavaFinder::roots(const QStringList& javaHomes) const
{
    JavaSearchRoots roots;
    // The relative entry stands between two absolute ones: a search that stopped at it would miss
    // path2, and one that used it would find the launcher a row lays out there.
    roots.pathEntries = {at(QStringLiteral("path1")), QStringLiteral("relative"),
                         at(QStringLiteral("path2"))};
    // "raw:" keeps a value as it is: a relative one must not be read from the current folder.
    for (const QString& home : javaHomes)
        roots.javaHomes.append(home.startsWith(QLatin1String("raw:")) ? home.mid(4) : at(home));
    roots.userHome = at(QStringLiteral("home"));
    roots.systemFolders = {at(QStringLiteral("sys/jvm")), at(QStringLiteral("sys/java"))};
#ifdef Q_OS_WIN
    roots.registryRoots = {QStringLiteral("HKEY_CURRENT_USER\\Software\\") + m_registryKey};
#endif
    return roots;
}

QString TestJavaFinder::describe(const FoundJava& java) const
{
    const QString place = QString::fromLatin1(placeName(java.place)) + QLatin1Char(':');
    // The temporary folder's own path may lead through a link, and a home may be reported with
    // that link resolved or not, so both spellings of the root are tried.
    for (const QString& root : {m_root->path(), QFileInfo(m_root->path()).canonicalFilePath()}) {
        const QString prefix = root + QLatin1Char('/');
        if (java.home.startsWith(prefix))
            return place + java.home.mid(prefix.size());
        if (java.home.isEmpty() && java.launcher.startsWith(prefix))
            return place + QLatin1Char('=') + java.launcher.mid(prefix.size());
    }
    return place + java.home;
}

void TestJavaFinder::findsInOrder_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("javaHomes"); // JAVA_HOME, JDK_HOME
    QTest::addColumn<QStringList>("expected");

    const QString sdkman = QStringLiteral("home/.sdkman/candidates/java/");

    QTest::newRow("nothing anywhere") << QStringList{} << QStringList{} << QStringList{};
    // Place outweighs release: the system's 21.0.1 comes last although it is the newest, and
    // JAVA_HOME's 17.0.1 comes before JDK_HOME's 17.0.3. The items are laid out in another order
    // than the expected one.
    QTest::newRow("search path, JAVA_HOME, JDK_HOME, the user's, the system's")
        << QStringList{"jdk|sys/jvm/java-21|21.0.1|Debian", "jdk|home/.jdks/temurin-11|11.0.2|X",
                       "jdk|jh|17.0.1|X", "jdk|jdkh|17.0.3|X", "onpath|path2|"}
        << QStringList{"jh", "jdkh"}
        << QStringList{"path:=path2/" + javaLauncherName(), "javahome:jh", "javahome:jdkh",
                       "user:home/.jdks/temurin-11", "system:sys/jvm/java-21"};
    // 17.0.10 is newer than 17.0.2, though listed after it.
    QTest::newRow("the user's: newest release first, wherever it is")
        << QStringList{"jdk|home/.jdks/corretto-11.0.21|11.0.21|Amazon.com Inc.",
                       "jdk|home/.gradle/jdks/eclipse_adoptium-21|21.0.1|Eclipse Adoptium",
                       "jdk|home/.jdks/corretto-17.0.2|17.0.2|Amazon.com Inc.",
                       "jdk|home/.jdks/temurin-17.0.10|17.0.10|Eclipse Adoptium",
                       "jdk|home/.jdks/oracle-1.8|1.8.0_402|Oracle Corporation"}
        << QStringList{}
        << QStringList{"user:home/.gradle/jdks/eclipse_adoptium-21",
                       "user:home/.jdks/temurin-17.0.10", "user:home/.jdks/corretto-17.0.2",
                       "user:home/.jdks/corretto-11.0.21", "user:home/.jdks/oracle-1.8"};
    QTest::newRow("the system's: newest first, in each of its folders")
        << QStringList{"jdk|sys/jvm/java-11-openjdk-amd64|11.0.22|Debian",
                       "jdk|sys/java/jdk1.8.0_402|1.8.0_402|Oracle Corporation",
                       "jdk|sys/jvm/java-17-openjdk-amd64|17.0.10|Debian"}
        << QStringList{}
        << QStringList{"system:sys/jvm/java-17-openjdk-amd64",
                       "system:sys/jvm/java-11-openjdk-amd64", "system:sys/java/jdk1.8.0_402"};
    QTest::newRow("a home inside a macOS bundle")
        << QStringList{"jdk|sys/jvm/temurin-17.jdk/Contents/Home|17.0.2|Eclipse Adoptium"}
        << QStringList{} << QStringList{"system:sys/jvm/temurin-17.jdk/Contents/Home"};
    // The items after the first leave out or spoil something a home needs. Several claim 21.0.1,
    // newer than the good 11.0.2, so accepting one would show in the list. The last item puts a
    // folder where the launcher should be: writing a release file below that name makes it one.
    QStringList broken{"jdk|home/.jdks/good|11.0.2|X",
                       "jdk|home/.jdks/no-release|-|", // launcher only
                       "release|home/.jdks/no-launcher|21.0.1",
                       "jdk|home/.jdks/release-without-version||X",
                       "jdk|home/.jdks/unparsable-version|early-access|X",
                       "file|home/.gradle/jdks|a file where a folder should be",
                       "release|sys/jvm/no-launcher-but-a-folder|21.0.1",
                       "release|sys/jvm/no-launcher-but-a-folder/bin/" + javaLauncherName() + "|"};
#ifndef Q_OS_WIN // Windows tells a program by its name alone
    broken +=
        {"release|sys/jvm/cannot-run|21.0.1", "file|sys/jvm/cannot-run/bin/java|not a program"};
#endif
    QTest::newRow("broken homes are passed over")
        << broken << QStringList{} << QStringList{"user:home/.jdks/good"};
    // jh has no release file, which rules a home out among the user's but not here, where it is
    // named outright. no-launcher has a release file alone, missing does not exist, and "raw:"
    // gives an empty value.
    QTest::newRow("JAVA_HOME: a launcher is enough; nothing else there counts")
        << QStringList{"jdk|jh|-|", "release|no-launcher|17.0.2"}
        << QStringList{"jh", "no-launcher", "missing", "raw:"} << QStringList{"javahome:jh"};
    // The test runs in the root: a relative entry would find these.
    QTest::newRow("relative entries of the search path and JAVA_HOME are never used")
        << QStringList{"onpath|relative|", "jdk|jh|17.0.2|X"} << QStringList{"raw:jh"}
        << QStringList{};
    // Windows needs privileges for links; its installers make none.
#ifndef Q_OS_WIN
    QTest::newRow("SDKMAN's default before its other versions of the same release")
        << QStringList{"jdk|" + sdkman + "17.0.9-tem|17.0.9|Eclipse Adoptium",
                       "jdk|" + sdkman + "17.0.9-zulu|17.0.9|Azul Systems, Inc.",
                       "jdk|" + sdkman + "11.0.21-tem|11.0.21|Eclipse Adoptium",
                       "link|" + sdkman + "current|" + sdkman + "17.0.9-zulu"}
        << QStringList{}
        << QStringList{"user:" + sdkman + "current", "user:" + sdkman + "17.0.9-tem",
                       "user:" + sdkman + "11.0.21-tem"};
    QTest::newRow("asdf's homes are the user's")
        << QStringList{"jdk|home/.asdf/installs/java/temurin-21.0.1|21.0.1|X"} << QStringList{}
        << QStringList{"user:home/.asdf/installs/java/temurin-21.0.1"};
    // Three ways lead to one launcher: the link in path1, JAVA_HOME through default-java, and the
    // folder sys/jvm. The search path comes first, and its link is followed to the home, so the
    // result names a home and has no "=".
    QTest::newRow("a home reached again through links is listed once, where first found")
        << QStringList{"jdk|sys/jvm/java-17-openjdk-amd64|17.0.10|Debian",
                       "link|sys/jvm/default-java|sys/jvm/java-17-openjdk-amd64",
                       "onpath|path1|sys/jvm/java-17-openjdk-amd64"}
        << QStringList{"sys/jvm/default-java"} << QStringList{"path:sys/jvm/java-17-openjdk-amd64"};
    QTest::newRow("links that lead nowhere are passed over")
        << QStringList{"link|home/.jdks/gone|nowhere", "link|" + sdkman + "current|nowhere",
                       "link|sys/jvm/loop/bin|sys/jvm/loop/bin", "link|sys/java|sys/java",
                       "jdk|sys/jvm/java-11|11.0.2|Debian"}
        << QStringList{} << QStringList{"system:sys/jvm/java-11"};
    if (::geteuid() != 0) { // root reads every folder
        QTest::newRow("folders that cannot be read are passed over")
            << QStringList{"unreadable|home/.jdks", "jdk|home/.gradle/jdks/jdk-17|17.0.2|X"}
            << QStringList{} << QStringList{"user:home/.gradle/jdks/jdk-17"};
    }
#else
    // JavaSoft keys hold the home in JavaHome, the other two in Path below hotspot/MSI. The
    // expected order is by release across the installers: 21.0.1, 17.0.2, 11.0.22, then 1.8.0_401,
    // which is 8.
    QTest::newRow("the installers' registry keys, in both views")
        << QStringList{"jdk|pf/Java/jdk-17|17.0.2|Oracle Corporation",
                       "jdk|pf/Java/jre1.8.0_401|1.8.0_401|Oracle Corporation",
                       "jdk|pf/Eclipse Adoptium/jdk-21.0.1.12-hotspot|21.0.1|Eclipse Adoptium",
                       "jdk|pf/Microsoft/jdk-11.0.22.7-hotspot|11.0.22|Microsoft",
                       "registry|JavaSoft/JDK/17/JavaHome|pf/Java/jdk-17",
                       "registry|JavaSoft/Java Runtime "
                       "Environment/1.8/JavaHome|pf/Java/jre1.8.0_401",
                       "registry|Eclipse Adoptium/JDK/21.0.1.12/hotspot/MSI/Path|"
                       "pf/Eclipse Adoptium/jdk-21.0.1.12-hotspot",
                       "registry|Microsoft/JDK/11.0.22.7/hotspot/MSI/Path|"
                       "pf/Microsoft/jdk-11.0.22.7-hotspot"}
        << QStringList{}
        << QStringList{"system:pf/Eclipse Adoptium/jdk-21.0.1.12-hotspot", "system:pf/Java/jdk-17",
                       "system:pf/Microsoft/jdk-11.0.22.7-hotspot", "system:pf/Java/jre1.8.0_401"};
    // One value names a folder that is not there, another the bin folder inside a home, which has
    // no bin with a launcher below it. Neither may add a second entry.
    QTest::newRow("registry keys that point nowhere are passed over")
        << QStringList{"jdk|pf/Java/jdk-17|17.0.2|Oracle Corporation",
                       "registry|JavaSoft/JDK/17/JavaHome|pf/Java/jdk-17",
                       "registry|JavaSoft/JDK/21/JavaHome|pf/Java/uninstalled-21",
                       "registry|JavaSoft/JRE/11/JavaHome|pf/Java/jdk-17/bin"}
        << QStringList{} << QStringList{"system:pf/Java/jdk-17"};
    // The user's 17.0.9 comes before the registry's 21.0.1: the place decides before the release
    // does.
    QTest::newRow("the user's IntelliJ JDKs before the registry's")
        << QStringList{"jdk|pf/Java/jdk-21|21.0.1|Oracle Corporation",
                       "registry|JavaSoft/JDK/21/JavaHome|pf/Java/jdk-21",
                       "jdk|home/.jdks/corretto-17.0.9|17.0.9|Amazon.com Inc."}
        << QStringList{} << QStringList{"user:home/.jdks/corretto-17.0.9", "system:pf/Java/jdk-21"};
#endif
}

void TestJavaFinder::findsInOrder()
{
    QFETCH(QStringList, layout);
    QFETCH(QStringList, javaHomes);
    QFETCH(QStringList, expected);
    QVERIFY(layOut(layout));
    // Saved before the change and put back by the guard, also when QVERIFY or QCOMPARE returns
    // early. The root must not stay the current folder, since cleanup deletes it.
    const QString workingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_root->path()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(workingFolder); });

    const JavaSearchRoots where = roots(javaHomes);
    QStringList found;
    for (const FoundJava& java : allJavas(where))
        found.append(describe(java));
    QCOMPARE(found, expected);

    // The one a press uses is the first, found without looking further.
    const std::optional<FoundJava> first = findJava(where);
    QCOMPARE(first.has_value(), !expected.isEmpty());
    if (first)
        QCOMPARE(describe(*first), expected.first());
}

void TestJavaFinder::releaseIsRead_data()
{
    QTest::addColumn<QByteArray>("release");
    QTest::addColumn<int>("feature");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("vendor");

    // JAVA_VERSION_DATE begins with JAVA_VERSION, so the key has to match up to the equals sign;
    // matching its beginning could give the date as the version.
    QTest::newRow("Debian's 17")
        << QByteArray("IMPLEMENTOR=\"Debian\"\nJAVA_RUNTIME_VERSION=\"17.0.21+7-Debian\"\n"
                      "JAVA_VERSION=\"17.0.21\"\nJAVA_VERSION_DATE=\"2026-10-20\"\n")
        << 17 << "17.0.21"
        << "Debian";
    // A leading 1 is not the feature number: from 1.8.0_402 the second number, 8, is taken, while
    // the version text stays as written.
    QTest::newRow("Java 8: 1.8 is 8")
        << QByteArray("JAVA_VERSION=\"1.8.0_402\"\nIMPLEMENTOR=\"Oracle Corporation\"\n") << 8
        << "1.8.0_402"
        << "Oracle Corporation";
    QTest::newRow("one number, no vendor") << QByteArray("JAVA_VERSION=\"21\"\n") << 21 << "21"
                                           << "";
    QTest::newRow("the vendor's own version line is not the vendor")
        << QByteArray("IMPLEMENTOR_VERSION=\"Temurin-25.0.3+9\"\nIMPLEMENTOR=\"Eclipse Adoptium\"\n"
                      "JAVA_VERSION=\"25.0.3\"\n")
        << 25 << "25.0.3"
        << "Eclipse Adoptium";
    // The carriage return comes after the closing quote and must not end up in the version or the
    // vendor.
    QTest::newRow("Windows line ends")
        << QByteArray("IMPLEMENTOR=\"Microsoft\"\r\nJAVA_VERSION=\"11.0.22\"\r\n") << 11
        << "11.0.22"
        << "Microsoft";
}

void TestJavaFinder::releaseIsRead()
{
    QFETCH(QByteArray, release);
    QFETCH(int, feature);
    QFETCH(QString, version);
    QFETCH(QString, vendor);
    // The one Java in this root, so findJava has to return it and no question of order comes in.
    const QString home = at(QStringLiteral("home/.jdks/jdk"));
    QVERIFY(writeLauncher(launcherIn(home)));
    QVERIFY(writeFile(home + QStringLiteral("/release"), release));

    const std::optional<FoundJava> java = findJava(roots({}));
    QVERIFY(java);
    QCOMPARE(java->home, home);
    QCOMPARE(java->launcher, launcherIn(home));
    QCOMPARE(java->release.feature, feature);
    QCOMPARE(java->release.version, version);
    QCOMPARE(java->release.vendor, vendor);
}

// What is known of a home is kept per launcher, until an update replaces the launcher.
void TestJavaFinder::homeIsReadAgainWhenItsLauncherIsReplaced()
{
    const QString home = at(QStringLiteral("sys/jvm/jdk"));
    QVERIFY(layOut({"jdk|sys/jvm/jdk|17.0.2|X"}));
    QCOMPARE(findJava(roots({}))->release.version, QStringLiteral("17.0.2"));
    // Changes the release file and leaves the launcher alone, so the 17.0.2 kept from the first
    // search is still the answer.
    QVERIFY(writeFile(home + QStringLiteral("/release"), releaseFile("17.0.3", "X")));
    QCOMPARE(findJava(roots({}))->release.version, QStringLiteral("17.0.2"));

    QFile launcher(launcherIn(home));
    QVERIFY(launcher.open(QIODevice::ReadWrite));
    // Sixty seconds ahead, so the time differs from the first one even where a file system stores
    // coarse times. A new time on the launcher, with its content unchanged, is enough to have the
    // release file read again.
    QVERIFY(launcher.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
    launcher.close();
    QCOMPARE(findJava(roots({}))->release.version, QStringLiteral("17.0.3"));
}

#ifdef Q_OS_WIN
// QSettings makes a registry key it is pointed at when that is missing: the search must not
// leave the installers' keys behind, empty, wherever it looked.
void TestJavaFinder::registryIsOnlyRead()
{
    QVERIFY(layOut({"jdk|pf/Java/jdk-17|17.0.2|Oracle Corporation",
                    "registry|JavaSoft/JDK/17/JavaHome|pf/Java/jdk-17"}));
    // Goes through the places in full before the keys are looked at; findJava could stop early.
    QCOMPARE(allJavas(roots({})).size(), 1);
    QSettings registry(QStringLiteral("HKEY_CURRENT_USER\\Software\\") + m_registryKey,
                       QSettings::NativeFormat);
    // The search also looks for the keys of Eclipse Adoptium and Microsoft, so they would turn up
    // here if looking had made them.
    QCOMPARE(registry.childGroups(), QStringList{QStringLiteral("JavaSoft")});
    registry.beginGroup(QStringLiteral("JavaSoft"));
    QCOMPARE(registry.childGroups(), QStringList{QStringLiteral("JDK")});
}
#endif

QTEST_APPLESS_MAIN(TestJavaFinder)
#include "tst_javafinder.moc"
