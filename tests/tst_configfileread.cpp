/*
 * Checks, with real files in a temporary folder, that readConfigFile refuses what is not a regular
 * file and turns the bytes of the rest into text with LF line ends, naming the encoding it found.
 * init() makes the folder, write() puts the bytes there and hands back the path to read. Two tests
 * pass the text on to detectConfigFormat and checkConfiguration, so a decoding that spoils the
 * later check fails too. The last test needs no file: it asks unreadableEncodingLine which pairs
 * of encoding and format give a message.
 */
#include "ConfigFileRead.h"
#include "ConfigFindings.h"
#include "ConfigFormat.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Gives an empty array for a fixture that cannot be opened, the same as for an empty one, so a
// caller that depends on the content has to check for that first.
QByteArray fixtureBytes(const QString& name)
{
    // KESTRUNE_FIXTURES must expand to a quoted literal: the compiler joins it to the literal
    // beside it, and QStringLiteral accepts nothing else.
    QFile file(QStringLiteral(KESTRUNE_FIXTURES "/check/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Reading a configuration file from disk for the check: what it opens, and how its bytes
// become text.
class TestConfigFileRead : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and, where there is a data table, before each
    // row, so no row sees the files of another.
    void init();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void utf16IsRecognised_data();
    void utf16IsRecognised();
    void otherBytesAreNotTakenForUtf16_data();
    void otherBytesAreNotTakenForUtf16();
    void everyLineEndEndsALine_data();
    void everyLineEndEndsALine();
    void unreadableEncodingIsNamedWhereTheApplicationCannotRead();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // Held by pointer so that init() can replace it: the old QTemporaryDir is destroyed by the
    // assignment and removes its folder from disk.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestConfigFileRead::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

// Returns the full path, or an empty string if the file cannot be opened or takes fewer bytes than
// given.
QString TestConfigFileRead::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_folder->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    // The bytes may still be buffered here; the QFile closes as it leaves scope, so they are in
    // the file before the caller opens the path.
    return path;
}

void TestConfigFileRead::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    // Part of the message the reader must give, in Chinese: folder, cannot be read, named pipe or
    // device. A reworded message needs its row changed too.
    QTest::addColumn<QString>("word");
    QTest::newRow("folder") << "folder"
                            << "文件夹";
    QTest::newRow("missing") << "missing"
                             << "无法读取";
#ifdef Q_OS_UNIX
    QTest::newRow("link to a folder") << "link to a folder"
                                      << "文件夹";
    // Opening a FIFO for reading waits for a writer: reading it would never return here.
    QTest::newRow("FIFO with no writer") << "fifo"
                                         << "命名管道";
    QTest::newRow("device") << "device"
                            << "设备";
#endif
}

void TestConfigFileRead::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, word);
    // The kind "missing" has no branch below, so nothing is made at this path and the read meets
    // an absent file.
    QString path = m_folder->filePath(QStringLiteral("application.properties"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("link to a folder")) {
        QVERIFY(QDir().mkdir(m_folder->filePath(QStringLiteral("real"))));
        // QFile::link is called on the existing target and takes the name of the new link second.
        QVERIFY(QFile::link(m_folder->filePath(QStringLiteral("real")), path));
    } else if (kind == QLatin1String("fifo")) {
#ifdef Q_OS_UNIX
        // mkfifo returns 0 on success. Unchecked, a failure would leave no file, and the row would
        // fail later over the wrong message.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero"); // endless: read, it would fill the limit
    }
    // All kinds must end alike, with no text and the problem Unreadable; the message is what tells
    // them apart.
    const ConfigFileText read = readConfigFile(path);
    QVERIFY(!read.ok);
    QVERIFY(read.text.isEmpty());
    QVERIFY2(read.error.contains(word), qPrintable(read.error));
    QCOMPARE(read.problem, ConfigFileProblem::Unreadable);

#ifdef Q_OS_UNIX
    // A link to a regular file is a regular file.
    const QString real = write(QStringLiteral("real.properties"), "a=1\n");
    const QString link = m_folder->filePath(QStringLiteral("link.properties"));
    QVERIFY(QFile::link(real, link));
    const ConfigFileText linked = readConfigFile(link);
    QCOMPARE(linked.text, QStringLiteral("a=1\n"));
    QCOMPARE(linked.problem, ConfigFileProblem::None);
#endif
}

void TestConfigFileRead::utf16IsRecognised_data()
{
    QTest::addColumn<QStringConverter::Encoding>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<ConfigFileEncoding>("read");
    QTest::newRow("little-endian with BOM (Notepad's Unicode)")
        << QStringConverter::Utf16LE << true << ConfigFileEncoding::Utf16LE;
    // With no mark, only the bytes tell the order: the opening # is 23 00 in little-endian and 00
    // 23 in big-endian.
    QTest::newRow("little-endian, no BOM")
        << QStringConverter::Utf16LE << false << ConfigFileEncoding::Utf16LE;
    QTest::newRow("big-endian with BOM")
        << QStringConverter::Utf16BE << true << ConfigFileEncoding::Utf16BE;
    QTest::newRow("big-endian, no BOM")
        << QStringConverter::Utf16BE << false << ConfigFileEncoding::Utf16BE;
}

void TestConfigFileRead::utf16IsRecognised()
{
    QFETCH(QStringConverter::Encoding, encoding);
    QFETCH(bool, bom);
    QFETCH(ConfigFileEncoding, read);
    // Windows line ends, as Notepad writes them, and a comment in Chinese.
    const QString text =
        QStringLiteral("# 数据源\n") +
        QString::fromUtf8(fixtureBytes(QStringLiteral("continued-lines.properties")));
    // text keeps its LF ends and is the expected result, while the file gets CR LF. This needs a
    // fixture with plain LF: a CR LF in it would become CR CR LF.
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // With WriteBom the first encode() puts the mark before the text, FF FE for little-endian or
    // FE FF for big-endian; the default flags write none.
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    const QString path = write(QStringLiteral("druid.txt"), encoder.encode(crlf));
    QVERIFY(!path.isEmpty());

    const ConfigFileText file = readConfigFile(path);
    QVERIFY2(file.ok, qPrintable(file.error));
    QCOMPARE(file.encoding, read);
    QCOMPARE(file.text, text);
    // Read as text, the check finds what the file holds.
    QCOMPARE(checkConfiguration(file.text, detectConfigFormat(file.text)).verdict,
             ConfigVerdict::Decrypts);
}

void TestConfigFileRead::otherBytesAreNotTakenForUtf16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ConfigFileEncoding>("read");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8, Chinese") << QByteArray("# \xe6\x95\xb0\xe6\x8d\xae\nb=2\n")
                                    << ConfigFileEncoding::Utf8 << QStringLiteral("# 数据\nb=2\n");
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: the a of a=1 would otherwise become part of the last byte.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf"
                                                  "a=1\n")
                                    << ConfigFileEncoding::Utf8 << QStringLiteral("a=1\n");
    // E9 followed by a line feed is not valid UTF-8, so the byte has to be read as ISO-8859-1,
    // where it is é.
    QTest::newRow("ISO-8859-1") << QByteArray("a=caf\xe9\n") << ConfigFileEncoding::Latin1
                                << QStringLiteral("a=café\n");
    // These two bytes, 61 0A, would also make one UTF-16 character, U+610A in big-endian order, so
    // a file this short is easily mistaken.
    QTest::newRow("two bytes") << QByteArray("a\n") << ConfigFileEncoding::Utf8
                               << QStringLiteral("a\n");
}

void TestConfigFileRead::otherBytesAreNotTakenForUtf16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ConfigFileEncoding, read);
    QFETCH(QString, text);
    const ConfigFileText file = readConfigFile(write(QStringLiteral("a.properties"), bytes));
    QVERIFY(file.ok);
    QCOMPARE(file.encoding, read);
    QCOMPARE(file.text, text);
}

void TestConfigFileRead::everyLineEndEndsALine_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<ConfigFormat>("format");
    // Two line ends by three formats make six rows. The pair holds the name as a plain C string,
    // which the %s of addRow needs.
    for (const auto& [name, end] :
         {std::pair{"CR", QByteArray("\r")}, std::pair{"CR LF", QByteArray("\r\n")}}) {
        QTest::addRow("YAML, %s", name)
            << "unquoted-decrypt-switch.yml" << end << ConfigFormat::Yaml;
        QTest::addRow("properties with continued lines, %s", name)
            << "continued-lines.properties" << end << ConfigFormat::Properties;
        QTest::addRow("Spring XML, %s", name)
            << "props-block.xml" << end << ConfigFormat::SpringXml;
    }
}

void TestConfigFileRead::everyLineEndEndsALine()
{
    QFETCH(QString, fixture);
    QFETCH(QByteArray, lineEnd);
    QFETCH(ConfigFormat, format);
    const QByteArray original = fixtureBytes(fixture);
    // An empty fixture would have no line end to replace, and the row would prove nothing.
    QVERIFY(!original.isEmpty());
    QByteArray bytes = original;
    // In the CR row "a\nb" becomes "a\rb", and the reader must give "a\nb" back; the fixture must
    // therefore hold LF alone.
    bytes.replace('\n', lineEnd);
    // No telling suffix: the format is told from the text alone, as for a paste.
    const ConfigFileText file = readConfigFile(write(QStringLiteral("config.txt"), bytes));
    QVERIFY(file.ok);
    QCOMPARE(file.text, QString::fromUtf8(original));
    QCOMPARE(detectConfigFormat(file.text), format);
    const ConfigFindings findings = checkConfiguration(file.text, format);
    // QVERIFY2 prints the reason the check gave, where comparing the verdicts alone would not.
    QVERIFY2(findings.verdict == ConfigVerdict::Decrypts, qPrintable(findings.reason));
}

void TestConfigFileRead::unreadableEncodingIsNamedWhereTheApplicationCannotRead()
{
    for (const ConfigFileEncoding encoding :
         {ConfigFileEncoding::Utf16LE, ConfigFileEncoding::Utf16BE}) {
        for (const ConfigFormat format : {ConfigFormat::Properties, ConfigFormat::Yaml})
            QVERIFY(unreadableEncodingLine(encoding, format).contains(QStringLiteral("UTF-16")));
        // An XML parser reads UTF-16 by its byte order mark or declaration.
        for (const ConfigFormat format : {ConfigFormat::SpringXml, ConfigFormat::TomcatXml})
            QVERIFY(unreadableEncodingLine(encoding, format).isEmpty());
    }
    // An empty result means there is nothing to report; these two encodings are tried with
    // Properties alone.
    for (const ConfigFileEncoding encoding : {ConfigFileEncoding::Utf8, ConfigFileEncoding::Latin1})
        QVERIFY(unreadableEncodingLine(encoding, ConfigFormat::Properties).isEmpty());
}

// Runs the tests under a QCoreApplication, so no display is needed. The include that follows
// brings in the moc code for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestConfigFileRead)
#include "tst_configfileread.moc"
