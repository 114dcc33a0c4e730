/*
 * Takes files through a cycle of read, edit and write: readConfigFileForEdit makes a snapshot,
 * encodeLikeSnapshot turns edited text back into bytes of the same encoding, and writeConfigFile
 * puts them in place and keeps the old ones as a backup. The snapshot links the steps, and the
 * write must refuse once the file on disk no longer matches it. The tests compare whole contents
 * and lists of the folder's entries, so a changed byte or a leftover temporary file shows. init()
 * gives each test a new folder.
 */
#include "ConfigFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A missing file and an empty one both give an empty array, so a comparison with empty bytes would
// not show that the file exists.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The encoder is new on each call, so the mark comes first in every result: FF FE for
// little-endian, FE FF for big-endian.
QByteArray utf16(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// The text in the encoding, without a byte order mark.
QByteArray encoded(const QString& text, ConfigFileEncoding encoding)
{
    // toLatin1() puts a substitute for characters above U+00FF, so this branch suits only text
    // that ISO-8859-1 can hold, such as the password lines.
    if (encoding == ConfigFileEncoding::Latin1)
        return text.toLatin1();
    // The result is looked for in the middle of a file's bytes, where a pattern that began with a
    // mark would not be found.
    QStringEncoder encoder(encoding == ConfigFileEncoding::Utf16LE   ? QStringConverter::Utf16LE
                           : encoding == ConfigFileEncoding::Utf16BE ? QStringConverter::Utf16BE
                                                                     : QStringConverter::Utf8);
    return encoder.encode(text);
}

#ifdef Q_OS_UNIX
// lstat describes a link itself, not its target. The result includes the file type bits, so
// callers mask it with 07777; 0 means the call failed.
mode_t modeOf(const QString& path)
{
    // The keyword struct is required because stat also names a function; the empty braces zero the
    // fields.
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}
#endif

} // namespace

// Reading a configuration file for an edit and writing it back beside a backup: the bytes
// kept exactly, what is refused (leaving the file as it was), and what the new file and its
// backup keep of the old one.
class TestConfigFileWrite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void bytesComeBackExactly_data();
    void bytesComeBackExactly();
    void textTheEncodingCannotCarryIsNotEncoded();
    void unsuitableFilesAreNotReadForAnEdit_data();
    void unsuitableFilesAreNotReadForAnEdit();
    void changesAfterTheReadStopTheWrite_data();
    void changesAfterTheReadStopTheWrite();
    void backupsTakeTheFirstFreeName();
    void permissionsAreKept_data();
    void permissionsAreKept();
    void ownerIsKeptWhenRootWrites();
    void aLinkIsWrittenThrough();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // Only builds the name inside the folder; nothing is created or checked.
    QString path(const QString& name) const { return m_folder->filePath(name); }
    QStringList folderEntries() const;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Replacing the folder also removes the backups of the row before, so the first backup name is
// free again.
void TestConfigFileWrite::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

// Replaces the content of an existing file, and returns an empty string on failure. The name may
// lead into a subfolder, which must already exist.
QString TestConfigFileWrite::write(const QString& name, const QByteArray& bytes)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

// Hidden and system entries are listed too, so a dot-named temporary file, a FIFO or a dangling
// link shows up. Sorting by name lets two lists be compared directly.
QStringList TestConfigFileWrite::folderEntries() const
{
    return QDir(m_folder->path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

void TestConfigFileWrite::bytesComeBackExactly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ConfigFileEncoding>("encoding");
    QTest::addColumn<bool>("byteOrderMark");
    // The text keeps the line ends of the bytes, CR LF included: if they were turned into LF,
    // encoding the text again could not give the same file.
    QTest::addColumn<QString>("text");

    const QString chinese = QStringLiteral("# 数据源\r\nurl=jdbc:h2:mem:a\r\npassword=1\r\n");
    QTest::newRow("UTF-8") << chinese.toUtf8() << ConfigFileEncoding::Utf8 << false << chinese;
    // The mark is not part of the text; the byteOrderMark flag alone records it, and
    // encodeLikeSnapshot has to put it back.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf") + chinese.toUtf8()
                                    << ConfigFileEncoding::Utf8 << true << chinese;
    QTest::newRow("ISO-8859-1") << QByteArray("# caf\xe9\npassword=1\n")
                                << ConfigFileEncoding::Latin1 << false
                                << QStringLiteral("# café\npassword=1\n");
    QTest::newRow("UTF-16LE with BOM") << utf16(chinese, QStringConverter::Utf16LE)
                                       << ConfigFileEncoding::Utf16LE << true << chinese;
    QTest::newRow("UTF-16BE with BOM") << utf16(chinese, QStringConverter::Utf16BE)
                                       << ConfigFileEncoding::Utf16BE << true << chinese;
    // No WriteBom flag here, unlike in utf16(), so the bytes start with the text itself, 23 00 for
    // the #.
    QStringEncoder bare(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16LE, no BOM")
        << QByteArray(bare.encode(chinese)) << ConfigFileEncoding::Utf16LE << false << chinese;
    // CR LF, a lone CR, a lone LF and empty lines in one text, with no line end at the end:
    // settling on one kind of line end, or adding a last one, would change the bytes.
    const QString mixed = QStringLiteral("a=1\r\nb=2\rpassword=1\nc=3\r\n\r\rd=4");
    QTest::newRow("mixed line ends, no last one")
        << mixed.toUtf8() << ConfigFileEncoding::Utf8 << false << mixed;
    // EF BB BF is a byte order mark only at the very start. Here it is the character U+FEFF, which
    // must stay in the text and leave the flag false.
    QTest::newRow("a BOM-like character further in")
        << QByteArray("password=1\n\xef\xbb\xbfz=2\n") << ConfigFileEncoding::Utf8 << false
        << QStringLiteral("password=1\n\ufeffz=2\n");
    // Has no password line, so this row covers reading and encoding but returns before the write.
    QTest::newRow("empty") << QByteArray() << ConfigFileEncoding::Utf8 << false << QString();
}

void TestConfigFileWrite::bytesComeBackExactly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ConfigFileEncoding, encoding);
    QFETCH(bool, byteOrderMark);
    QFETCH(QString, text);
    const QString file = write(QStringLiteral("application.properties"), bytes);
    QVERIFY(!file.isEmpty());

    const ConfigFileSnapshot snapshot = readConfigFileForEdit(file);
    QVERIFY2(snapshot.ok, qPrintable(snapshot.error));
    QCOMPARE(snapshot.text, text);
    QCOMPARE(snapshot.encoding, encoding);
    QCOMPARE(snapshot.byteOrderMark, byteOrderMark);
    QCOMPARE(snapshot.bytes, bytes);
    QCOMPARE(snapshot.size, bytes.size());
    // Encoding the unedited text must give the file's bytes again, the mark included; without
    // that, an edit would alter more than its own line.
    QCOMPARE(encodeLikeSnapshot(snapshot, snapshot.text), std::optional(bytes));

    // One value changed: every other byte, line ends included, is written as it was.
    if (!text.contains(QStringLiteral("password=1")))
        return;
    QString edited = text;
    edited.replace(QStringLiteral("password=1"), QStringLiteral("password=2"));
    const std::optional<QByteArray> newBytes = encodeLikeSnapshot(snapshot, edited);
    QVERIFY(newBytes);
    const ConfigFileWriteResult result = writeConfigFile(snapshot, *newBytes);
    QVERIFY2(result.written, qPrintable(result.error));
    QByteArray expected = bytes;
    // The expected bytes are made without the code under test. The pattern has to be in the file's
    // encoding: in UTF-16LE the p of password is 70 00, so an ASCII pattern would match nothing.
    expected.replace(encoded(QStringLiteral("password=1"), encoding),
                     encoded(QStringLiteral("password=2"), encoding));
    // Guards the test itself: had the pattern not been found, expected would equal the old bytes.
    QVERIFY(expected != bytes);
    QCOMPARE(contentOf(file), expected);
    QCOMPARE(contentOf(result.backupPath), bytes);
}

void TestConfigFileWrite::textTheEncodingCannotCarryIsNotEncoded()
{
    ConfigFileSnapshot latin1;
    // No file is involved: the encoding, and the default for the mark, are what the expected bytes
    // below depend on.
    latin1.encoding = ConfigFileEncoding::Latin1;
    QCOMPARE(encodeLikeSnapshot(latin1, QStringLiteral("a=é")),
             std::optional(QByteArray("a=\xe9")));
    QCOMPARE(encodeLikeSnapshot(latin1, QStringLiteral("a=数据")), std::nullopt);
    // The euro sign is U+20AC, above the U+00FF where ISO-8859-1 ends. Windows-1252 has a byte for
    // it, 80, but that is another encoding.
    QCOMPARE(encodeLikeSnapshot(latin1, QStringLiteral("a=€")), std::nullopt);

    // A default snapshot acts as UTF-8 without a mark, as the expected bytes show.
    ConfigFileSnapshot utf8;
    QCOMPARE(encodeLikeSnapshot(utf8, QStringLiteral("a=数据")),
             std::optional(QByteArray("a=\xe6\x95\xb0\xe6\x8d\xae")));
    // Half a surrogate pair is no character, and UTF-8 has no valid form for it. A substitute
    // would alter the text unnoticed; nullopt lets the caller stop.
    const QString loneSurrogate = QStringLiteral("a=") + QChar(0xd800);
    QCOMPARE(encodeLikeSnapshot(utf8, loneSurrogate), std::nullopt);
}

void TestConfigFileWrite::unsuitableFilesAreNotReadForAnEdit_data()
{
    QTest::addColumn<QString>("kind");
    // What the message must contain: folder, the size limit, cannot be read, named pipe or
    // read-only.
    QTest::addColumn<QString>("word");
    QTest::newRow("folder") << "folder"
                            << "文件夹";
    QTest::newRow("over 1 MiB") << "large"
                                << "1 MiB";
    QTest::newRow("missing") << "missing"
                             << "无法读取";
#ifdef Q_OS_UNIX
    // Opening a FIFO with no writer would wait for one: the read must not.
    QTest::newRow("FIFO") << "fifo"
                          << "命名管道";
    // Root writes whatever the bits say; a file made read-only is refused all the same.
    QTest::newRow("read-only") << "read-only"
                               << "只读";
#endif
}

void TestConfigFileWrite::unsuitableFilesAreNotReadForAnEdit()
{
    QFETCH(QString, kind);
    QFETCH(QString, word);
    const QString file = path(QStringLiteral("application.properties"));
    // Stays empty for a folder, a FIFO and a missing file, which have no content to compare at the
    // end.
    QByteArray bytes;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(file));
    } else if (kind == QLatin1String("large")) {
        // One byte more than ConfigFileLimit, the smallest size beyond it.
        bytes = QByteArray(ConfigFileLimit + 1, '#');
        QVERIFY(!write(QStringLiteral("application.properties"), bytes).isEmpty());
    } else if (kind == QLatin1String("read-only")) {
        bytes = "password=1\n";
        QVERIFY(!write(QStringLiteral("application.properties"), bytes).isEmpty());
        QVERIFY(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (kind == QLatin1String("fifo")) {
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#endif
    }
    // Taken after the setup and before the read, so an entry left by either the read or the write
    // shows as a difference.
    const QStringList before = folderEntries();

    const ConfigFileSnapshot snapshot = readConfigFileForEdit(file);
    QVERIFY(!snapshot.ok);
    QVERIFY2(snapshot.error.contains(word), qPrintable(snapshot.error));
    // Nothing can be written from a refused read either.
    const ConfigFileWriteResult result = writeConfigFile(snapshot, "password=2\n");
    QVERIFY(!result.written);
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(folderEntries(), before);
    if (!bytes.isEmpty())
        QCOMPARE(contentOf(file), bytes);
}

void TestConfigFileWrite::changesAfterTheReadStopTheWrite_data()
{
    QTest::addColumn<QString>("change");
    // Three rows expect the Chinese for "has been changed"; the others expect a more exact reason.
    QTest::addColumn<QString>("word");
    QTest::newRow("other bytes, same size and time") << "same size and time"
                                                     << "改动过";
    QTest::newRow("grown") << "grown"
                           << "改动过";
    QTest::newRow("same bytes, touched") << "touched"
                                         << "改动过";
    // This file has changed as well, but the message must name the limit. The same goes for the
    // rows below, where the kind of file, its absence or its read-only bits come before the plain
    // change.
    QTest::newRow("grown past 1 MiB") << "large"
                                      << "1 MiB";
    QTest::newRow("replaced by a folder") << "folder"
                                          << "文件夹";
    QTest::newRow("removed") << "removed"
                             << "无法读取";
#ifdef Q_OS_UNIX
    QTest::newRow("replaced by a FIFO") << "fifo"
                                        << "命名管道";
    QTest::newRow("made read-only") << "read-only"
                                    << "只读";
#endif
}

void TestConfigFileWrite::changesAfterTheReadStopTheWrite()
{
    QFETCH(QString, change);
    QFETCH(QString, word);
    const QByteArray original = "url=jdbc:h2:mem:a\npassword=1\n";
    const QString file = write(QStringLiteral("application.properties"), original);
    const ConfigFileSnapshot snapshot = readConfigFileForEdit(file);
    QVERIFY2(snapshot.ok, qPrintable(snapshot.error));

    QByteArray changed = original;
    if (change == QLatin1String("same size and time")) {
        // One digit for another keeps the size the same.
        changed.replace("password=1", "password=9");
        QFile edit(file);
        QVERIFY(edit.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(edit.write(changed), changed.size());
        // The bytes must be in the file before its time is set back: a buffered write that came
        // later would move the time on again.
        QVERIFY(edit.flush());
        QVERIFY(edit.setFileTime(snapshot.modified, QFileDevice::FileModificationTime));
        edit.close();
        // Only the bytes tell this change apart.
        QCOMPARE(QFileInfo(file).lastModified(), snapshot.modified);
        QCOMPARE(QFileInfo(file).size(), snapshot.size);
    } else if (change == QLatin1String("grown")) {
        changed += "maxActive=20\n";
        QVERIFY(!write(QStringLiteral("application.properties"), changed).isEmpty());
    } else if (change == QLatin1String("touched")) {
        // ReadWrite does not truncate, so the content stays while the open file has its time set.
        QFile edit(file);
        QVERIFY(edit.open(QIODevice::ReadWrite));
        // A full minute back, so the time differs even on a file system that stores coarse times.
        QVERIFY(
            edit.setFileTime(snapshot.modified.addSecs(-60), QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("large")) {
        // The 29 bytes of the original plus ConfigFileLimit more put the file 29 bytes over the
        // limit.
        changed += QByteArray(ConfigFileLimit, '#');
        QVERIFY(!write(QStringLiteral("application.properties"), changed).isEmpty());
    } else if (change == QLatin1String("read-only")) {
        // Only the permission bits change here; the content remains as it was read.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    } else {
        // The kinds left over all lose the original file. Clearing changed skips the last content
        // comparison, and "removed" puts nothing in its place.
        QVERIFY(QFile::remove(file));
        changed.clear();
        if (change == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(file));
#ifdef Q_OS_UNIX
        else if (change == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#endif
    }
    // Listed after the change, so what the change itself added or removed does not count as a
    // trace of the write.
    const QStringList before = folderEntries();

    const ConfigFileWriteResult result = writeConfigFile(snapshot, "password=2\n");
    QVERIFY(!result.written);
    QVERIFY2(result.error.contains(word), qPrintable(result.error));
    // An empty path tells the caller that no backup was made.
    QVERIFY(result.backupPath.isEmpty());
    // Neither a backup nor a temporary file is left, and the file is as the change left it.
    QCOMPARE(folderEntries(), before);
    if (!changed.isEmpty())
        QCOMPARE(contentOf(file), changed);
}

void TestConfigFileWrite::backupsTakeTheFirstFreeName()
{
    // Holds 0 so that the numbers line up: the backup made in round n contains password=n, and the
    // file then gets n+1.
    const QString file = write(QStringLiteral("druid.properties"), "password=0\n");
#ifdef Q_OS_UNIX
    // A dangling link holds the first name: following it would write the backup elsewhere.
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    QVERIFY(QFile::link(elsewhere, file + QStringLiteral(".bak")));
    const QStringList names = {QStringLiteral(".bak.1"), QStringLiteral(".bak.2"),
                               QStringLiteral(".bak.3")};
#else
    const QStringList names = {QStringLiteral(".bak"), QStringLiteral(".bak.1"),
                               QStringLiteral(".bak.2")};
#endif
    // Round 0 saves password=0 under names[0] and writes password=1; round 1 saves that under
    // names[1] and writes password=2; round 2 goes on in the same way.
    for (int round = 0; round < names.size(); ++round) {
        const QByteArray old = contentOf(file);
        // Each round needs a snapshot of its own, because the write before it changed the file and
        // the older snapshot no longer matches.
        const ConfigFileSnapshot snapshot = readConfigFileForEdit(file);
        QVERIFY2(snapshot.ok, qPrintable(snapshot.error));
        const QByteArray newBytes = "password=" + QByteArray::number(round + 1) + "\n";
        const ConfigFileWriteResult result = writeConfigFile(snapshot, newBytes);
        QVERIFY2(result.written, qPrintable(result.error));
        QCOMPARE(result.backupPath, file + names[round]);
        QCOMPARE(contentOf(result.backupPath), old);
        QCOMPARE(contentOf(file), newBytes);
    }
    // Every earlier backup is as it was made.
    QCOMPARE(contentOf(file + names[0]), QByteArray("password=0\n"));
    // Looked at after the last round, since a later write that reused a taken name would have
    // replaced these bytes.
    QCOMPARE(contentOf(file + names[1]), QByteArray("password=1\n"));
#ifdef Q_OS_UNIX
    // A backup written through the dangling link would have created this target.
    QVERIFY(!QFileInfo::exists(elsewhere));
#endif
}

void TestConfigFileWrite::permissionsAreKept_data()
{
    QTest::addColumn<QFile::Permissions>("permissions");
    // Octal, as umask() takes it: a bit set here is removed from the mode of newly created files.
    QTest::addColumn<int>("umask");
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    // A umask letting everything through: only the original's bits keep the files narrow.
    QTest::newRow("0600, umask 000") << owner << 0;
    QTest::newRow("0640, umask 000") << (owner | QFile::ReadGroup) << 0;
    // A umask narrower than the file: the files get the original's bits all the same.
    QTest::newRow("0640, umask 077") << (owner | QFile::ReadGroup) << 077;
    // Under this umask a file created with 0664 comes out as 0644. Group write survives only if
    // the mode is set again after creation.
    QTest::newRow("0664, umask 022")
        << (owner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther) << 022;
}

void TestConfigFileWrite::permissionsAreKept()
{
    QFETCH(QFile::Permissions, permissions);
    QFETCH(int, umask);
    const QString file = write(QStringLiteral("application.yml"), "password: 1\n");
    QVERIFY(QFile::setPermissions(file, permissions));
#ifdef Q_OS_UNIX
    // Taken from the file before the write, so that the set-id and sticky bits are compared along
    // with the nine permission bits.
    const mode_t mode = modeOf(file) & 07777;
    const mode_t umaskBefore = ::umask(mode_t(umask));
    // The umask belongs to the whole process. The guard restores it on every way out, including
    // the early return of a failed check, so that later tests do not create files under it.
    const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
#else
    Q_UNUSED(umask);
#endif
    const ConfigFileSnapshot snapshot = readConfigFileForEdit(file);
    QVERIFY2(snapshot.ok, qPrintable(snapshot.error));
    const ConfigFileWriteResult result = writeConfigFile(snapshot, "password: 2\n");
    QVERIFY2(result.written, qPrintable(result.error));
    // The file and its backup must agree on every platform. The User bits are the rights of
    // whoever runs the test, not part of the data row, so the comparison after this one masks
    // them.
    QCOMPARE(QFile::permissions(file), QFile::permissions(result.backupPath));
#ifdef Q_OS_UNIX
    // Windows keeps access in ACLs: Qt reports the same bits for owner, group and others there.
    QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             permissions);
    QCOMPARE(modeOf(file) & 07777, mode);
    QCOMPARE(modeOf(result.backupPath) & 07777, mode);
#endif
}

void TestConfigFileWrite::ownerIsKeptWhenRootWrites()
{
#ifdef Q_OS_UNIX
    // Giving a file to another user takes root. QSKIP returns at once and reports the test as
    // skipped, not as passed.
    if (::geteuid() != 0)
        QSKIP("Only root can write a file of another user: run as root to see its owner kept");
    const QString file = write(QStringLiteral("application.properties"), "password=1\n");
    // chown takes plain numbers, so no account or group with these ids has to exist.
    const uid_t user = 4321;
    const gid_t group = 4322;
    QCOMPARE(::chown(QFile::encodeName(file).constData(), user, group), 0);
    const ConfigFileSnapshot snapshot = readConfigFileForEdit(file);
    QVERIFY2(snapshot.ok, qPrintable(snapshot.error));
    const ConfigFileWriteResult result = writeConfigFile(snapshot, "password=2\n");
    QVERIFY2(result.written, qPrintable(result.error));
    // A file that root creates belongs to user 0, so the file and its backup show 4321 only if the
    // owner was carried over to both.
    for (const QString& made : {file, result.backupPath}) {
        struct stat status
        {
        };
        QCOMPARE(::stat(QFile::encodeName(made).constData(), &status), 0);
        QCOMPARE(status.st_uid, user);
        QCOMPARE(status.st_gid, group);
    }
#else
    QSKIP("Windows gives a new file its owner by its folder's rights");
#endif
}

void TestConfigFileWrite::aLinkIsWrittenThrough()
{
#ifdef Q_OS_UNIX
    QVERIFY(QDir().mkdir(path(QStringLiteral("shared"))));
    // The link and its target are in different folders, which lets the test see where the backup
    // goes.
    const QString target = write(QStringLiteral("shared/application.properties"), "password=1\n");
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    const QString link = path(QStringLiteral("application.properties"));
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory.
    QVERIFY(QFile::link(QStringLiteral("shared/application.properties"), link));

    const ConfigFileSnapshot snapshot = readConfigFileForEdit(link);
    QVERIFY2(snapshot.ok, qPrintable(snapshot.error));
    const ConfigFileWriteResult result = writeConfigFile(snapshot, "password=2\n");
    QVERIFY2(result.written, qPrintable(result.error));
    // Renaming a new file over the link would leave a plain file here and the old password in the
    // target.
    QVERIFY(QFileInfo(link).isSymLink());
    // symLinkTarget() gives an absolute path even for a relative link, hence the absolute path on
    // the other side.
    QCOMPARE(QFile::symLinkTarget(link), QFileInfo(target).absoluteFilePath());
    QCOMPARE(contentOf(target), QByteArray("password=2\n"));
    // The mode set on the target above has to hold after a write through the link as well.
    QCOMPARE(modeOf(target) & 07777, mode_t(0600));
    // The backup is a file of its own beside the name the user chose.
    QCOMPARE(result.backupPath, link + QStringLiteral(".bak"));
    QVERIFY(!QFileInfo(result.backupPath).isSymLink());
    QCOMPARE(contentOf(result.backupPath), QByteArray("password=1\n"));
    // The target's own folder keeps its single file: neither the backup nor a temporary file may
    // remain there.
    QCOMPARE(QDir(path(QStringLiteral("shared"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("application.properties")});
#else
    QSKIP("Links need rights Windows does not give a test by default");
#endif
}

QTEST_GUILESS_MAIN(TestConfigFileWrite)
#include "tst_configfilewrite.moc"
