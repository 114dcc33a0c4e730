// The key and settings given apart from the configuration: JVM options pasted beside it, the
// file config.file names, the key typed into 另给的公钥, placeholders filled in elsewhere.
#include "CheckReport.h"
#include "ConfigFileRead.h"
#include "ConfigFindings.h"
#include "ConfigFormat.h"
#include "JavaConfigReader.h"
#include "JvmOptionLines.h"
#include "PoolConfigFile.h"
#include "PropertiesXml.h"
#include "ReadLimits.h"
#include "RealPoolDecision.h"
#include "RecordedKeySet.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <memory>

// addColumn and QFETCH carry values in a QVariant, so these enums and the pool's decision have to
// be known to Qt's meta-type system.
Q_DECLARE_METATYPE(ConfigVerdict)
Q_DECLARE_METATYPE(SettingSource)
Q_DECLARE_METATYPE(PoolDecision)

namespace {

QString keySetValue(const char* file, const QString& name)
{
    return recordedKeySetValue(QLatin1String(file), name);
}

// The public key that opens Cipher. keyB belongs to another set and does not, so rows use it where
// a well-formed but wrong key is wanted.
QString keyA()
{
    return keySetValue("keyset-512-a.txt", QStringLiteral("publicKey"));
}

QString keyB()
{
    return keySetValue("keyset-512-b.txt", QStringLiteral("publicKey"));
}

// "Kestrune-check-1" encrypted with keyset-512-a's private key, as in fixtures/check.
const QString Cipher = QStringLiteral("oBtgMyMmRojR7B4RLOYCYu9jNjJY+EFYkG9/T6czURGt2CmZkzFME9r+"
                                      "EneO3liN0Tmf2B7nCkpdmwYSwuQYrQ==");

// The headline when the pool decrypts with a key from this source.
QString decryptsWith(SettingSource source)
{
    // The plain headline stands for a key in the configuration; the other sources are named in it.
    // The text is compared whole with the first line of the findings, so a change of wording has
    // to be made here too. A source outside the five gives an empty string, which matches no
    // headline.
    switch (source) {
    case SettingSource::Configuration:
        return QStringLiteral("可以解密");
    case SettingSource::ConfigFile:
        return QStringLiteral("可以解密：用 config.file 文件里的公钥");
    case SettingSource::JvmOption:
        return QStringLiteral("可以解密：用 JVM 参数 -Ddruid.config.decrypt.key 的公钥");
    case SettingSource::KeyApart:
        return QStringLiteral("可以解密：用另给的公钥");
    case SettingSource::PoolDefault:
        return QStringLiteral("可以解密：用连接池自带的默认公钥");
    }
    return {};
}

// The entries go in as they come, so the caller escapes whatever XML needs escaped; the Base64
// keys and passwords used here need nothing. The DOCTYPE is required: Java's loadFromXML refuses a
// document without it, which has a row of its own further on.
QString xmlProperties(const QString& entries)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE properties SYSTEM \"http://java.sun.com/dtd/properties.dtd\">\n"
               "<properties>\n") +
           entries + QStringLiteral("</properties>\n");
}

// The check, on a thread of its own: a reading that blocks fails the test instead of holding
// it. Nothing when it has not ended within the time given.
std::optional<ConfigFindings> checkWithin(std::chrono::milliseconds time, const QString& text,
                                          const QString& keyApart)
{
    // Shared with the thread, and text and keyApart are captured by value, because a blocked
    // thread goes on after this function has returned.
    auto findings = std::make_shared<ConfigFindings>();
    std::unique_ptr<QThread> thread(QThread::create([findings, text, keyApart] {
        *findings = checkConfiguration(text, detectConfigFormat(text), CheckInputs{keyApart});
    }));
    thread->start();
    // The deadline bounds the wait and does not stop the thread. The object is then given up with
    // release, because destroying a QThread that is still running ends the program.
    if (!thread->wait(QDeadlineTimer(time))) {
        // Left running, it would outlive the test; whatever holds it is let go by the caller.
        thread.release();
        return std::nullopt;
    }
    // wait returned true, so the thread has finished writing and the result can be read without a
    // lock.
    return *findings;
}

} // namespace

class TestKeyApart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void jvmOptionLinesAreTheJvmsSystemProperties_data();
    void jvmOptionLinesAreTheJvmsSystemProperties();
    void xmlPropertiesReadAsJavaReadsThem_data();
    void xmlPropertiesReadAsJavaReadsThem();
    void settingsAreTakenWhereThePoolTakesThem_data();
    void settingsAreTakenWhereThePoolTakesThem();
    void unreadableConfigFileIsNamedNotGuessed_data();
    void unreadableConfigFileIsNamedNotGuessed();
    void keyApartStandsForWhatThePageCannotSee_data();
    void keyApartStandsForWhatThePageCannotSee();

private:
    QTemporaryDir m_files; // the files config.file names, made read-only
    QString m_pipe;        // a FIFO no one writes to, where there are FIFOs
};

// Runs before the data functions, which already write files into m_files and ask whether m_pipe is
// set.
void TestKeyApart::initTestCase()
{
    QVERIFY(m_files.isValid());
    // An empty key would turn the rows with a key given apart into rows without one, and they
    // would test something else.
    QVERIFY(!keyA().isEmpty() && !keyB().isEmpty());
#ifdef Q_OS_UNIX
    m_pipe = m_files.filePath(QStringLiteral("pipe.properties"));
    // With no writer, opening a FIFO for reading blocks by default, so the check has to notice
    // what kind of file it is first. Where there are no FIFOs m_pipe stays empty and its row is
    // left out.
    QCOMPARE(::mkfifo(QFile::encodeName(m_pipe).constData(), 0600), 0);
#endif
}

void TestKeyApart::jvmOptionLinesAreTheJvmsSystemProperties_data()
{
    QTest::addColumn<QString>("text");
    // druid.config.file, .decrypt.key and .decrypt as read; "-" for one not given.
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<QString>("lines");         // the lines taken, counted from 1
    // A taken line is emptied but its line end stays, so the lines after it keep their numbers: an
    // option line followed by "password=x\n" leaves "\npassword=x\n".
    QTest::addColumn<QString>("configuration"); // what the format's reader is given
    const QString rest = QStringLiteral("password=x\n");
    QTest::newRow("shell variable in double quotes")
        << QStringLiteral("JAVA_OPTS=\"-Ddruid.config.file=file:///etc/app/druid.properties\"\n") +
               rest
        << QStringList{"file:///etc/app/druid.properties", "-", "-"} << "1"
        << "\n" + rest;
    QTest::newRow("command line")
        << QStringLiteral("java -Ddruid.config.decrypt=true -Ddruid.config.decrypt.key=K1 -jar "
                          "app.jar\n")
        << QStringList{"-", "K1", "true"} << "1"
        << "\n";
    QTest::newRow("service unit")
        << rest + QStringLiteral("Environment=JAVA_OPTS=-Ddruid.config.decrypt.key=K1\n")
        << QStringList{"-", "K1", "-"} << "2" << rest + "\n";
    QTest::newRow("Windows batch file, CR LF")
        << QStringLiteral("set JAVA_OPTS=-Ddruid.config.file=C:/app/druid.properties -Xmx1g\r\n"
                          "password=x\r\n")
        << QStringList{"C:/app/druid.properties", "-", "-"} << "1"
        << QStringLiteral("\r\npassword=x\r\n");
    QTest::newRow("single quotes, another option after")
        << QStringLiteral("JAVA_OPTS='-Ddruid.config.decrypt.key=K1 -Xmx512m'\n")
        << QStringList{"-", "K1", "-"} << "1"
        << "\n";
    // Quotes directly around the value are dropped, and the blank inside them belongs to it. The
    // text has no line end, so nothing is left for the format's reader.
    QTest::newRow("value in quotes of its own")
        << QStringLiteral("java -Ddruid.config.file=\"/srv/my app/druid.properties\" -jar a.jar")
        << QStringList{"/srv/my app/druid.properties", "-", "-"} << "1"
        << "";
    // K2 on the third line replaces K1 on the first, yet both lines are reported and both are
    // emptied.
    QTest::newRow("the last of a name wins")
        << QStringLiteral("-Ddruid.config.decrypt.key=K1\n") + rest +
               QStringLiteral("JAVA_OPTS=\"$JAVA_OPTS -Ddruid.config.decrypt.key=K2\"\n")
        << QStringList{"-", "K2", "-"} << "1,3"
        << "\n" + rest + "\n";
    // An option with nothing after the equals sign counts as given, with an empty value; "-" would
    // mean it was absent.
    QTest::newRow("empty value") << QStringLiteral(
                                        "java -Ddruid.config.decrypt.key= -jar app.jar\n")
                                 << QStringList{"-", "", "-"} << "1"
                                 << "\n";
    QTest::newRow("lone CR line ends")
        << QStringLiteral("a=1\rJAVA_OPTS=-Ddruid.config.decrypt=true\rb=2")
        << QStringList{"-", "-", "true"} << "2" << QStringLiteral("a=1\r\rb=2");
    // A properties key that happens to look like an option names nothing the pool reads.
    QTest::newRow("properties key shaped like an option")
        << QStringLiteral("-Ddruid.config.decrypt.key=K1\n") + rest << QStringList{"-", "K1", "-"}
        << "1"
        << "\n" + rest;
    // Not in force, or not such an option: left to the format's reader.
    QTest::newRow("commented out")
        << QStringLiteral("  # JAVA_OPTS=\"-Ddruid.config.decrypt.key=K1\"\n") + rest
        << QStringList{"-", "-", "-"} << ""
        << QStringLiteral("  # JAVA_OPTS=\"-Ddruid.config.decrypt.key=K1\"\n") + rest;
    // The -D has to begin a word; after the x it is part of another name, so the line is passed on
    // untouched.
    QTest::newRow("glued to a word")
        << QStringLiteral("x-Ddruid.config.decrypt.key=K1\n") + rest << QStringList{"-", "-", "-"}
        << "" << QStringLiteral("x-Ddruid.config.decrypt.key=K1\n") + rest;
    // Near misses: two names that merely begin like a known one, a known name without an equals
    // sign, and a -D option that is none of the three. With nothing to take from it, the line
    // stays whole.
    QTest::newRow("other names")
        << QStringLiteral("java -Ddruid.config.decrypt.keyFile=/k -Ddruid.config.files=x "
                          "-Ddruid.config.decrypt.key -Ddruid.filters=config\n")
        << QStringList{"-", "-", "-"} << ""
        << QStringLiteral("java -Ddruid.config.decrypt.keyFile=/k -Ddruid.config.files=x "
                          "-Ddruid.config.decrypt.key -Ddruid.filters=config\n");
}

void TestKeyApart::jvmOptionLinesAreTheJvmsSystemProperties()
{
    QFETCH(QString, text);
    QFETCH(QStringList, properties);
    QFETCH(QString, lines);
    QFETCH(QString, configuration);
    const JvmOptionLines taken = takeJvmOptionLines(text);
    // Tells a missing property from one given as empty, which would look alike as plain strings.
    const auto shown = [](const std::optional<QString>& value) {
        return value ? *value : QStringLiteral("-");
    };
    // The extra parentheses keep the commas of the braced list from being read as separators
    // between the macro's arguments.
    QCOMPARE((QStringList{shown(taken.properties.configFile), shown(taken.properties.decryptKey),
                          shown(taken.properties.decryptSwitch)}),
             properties);
    QStringList numbers;
    for (const qsizetype line : taken.properties.lines)
        numbers.append(QString::number(line));
    QCOMPARE(numbers.join(QLatin1Char(',')), lines);
    QCOMPARE(taken.configuration, configuration);
}

void TestKeyApart::xmlPropertiesReadAsJavaReadsThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray doctype =
        "<!DOCTYPE properties SYSTEM \"http://java.sun.com/dtd/properties.dtd\">";
    const auto document = [&doctype](const QByteArray& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype + "\n<properties>\n" +
               body + "</properties>\n";
    };
    QTest::newRow("entries and a comment")
        << document("<comment>druid</comment>\n<entry key=\"config.decrypt\">true</entry>\n"
                    "<entry key=\"password\">abc</entry>\n");
    QTest::newRow("the later entry of a key wins")
        << document("<entry key=\"a\">1</entry><entry key=\"a\">2</entry>");
    // CDATA, an entity, a character reference, both kinds of CR, an empty element and single
    // quotes in one document. By XML's rules the value of c is a blank, q<&A, a newline, x, a
    // newline, y and a blank: CR LF and a lone CR each become one newline, and nothing is trimmed.
    QTest::newRow("text kept as written")
        << document("<entry key=\"c\"> <![CDATA[q<]]>&amp;&#65;\r\nx\ry </entry>"
                    "<entry key=\"e\"/><entry key='k y'>v</entry>");
    QTest::newRow("nested entry takes the text so far")
        << document("<entry key=\"a\">1<entry key=\"b\">2</entry>3</entry>");
    QTest::newRow("a name within \"comment, entry\"") << document("<ent key=\"b\">z</ent>");
    QTest::newRow("undeclared entity") << document("<entry key=\"a\">x&nope;y</entry>");
    QTest::newRow("comments and instructions")
        << document("<entry key=\"a\">1</entry><!-- c --><?pi x?>");
    QTest::newRow("public identifier too") << QByteArray(
        "<!DOCTYPE properties PUBLIC \"x\" \"http://java.sun.com/dtd/properties.dtd\">"
        "<properties><entry key=\"a\">1</entry></properties>");
    // The byte E9 is é in ISO-8859-1 and is not valid UTF-8 here, so the encoding named in the
    // declaration has to be used.
    QTest::newRow("ISO-8859-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") +
                                       doctype +
                                       "<properties><entry key=\"a\">\xe9</entry>"
                                       "</properties>";
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The declaration is changed to UTF-16 before encoding, so it agrees with the bytes. WriteBom
    // puts the byte order mark in front, from which a parser tells little-endian from big-endian.
    QTest::newRow("UTF-16 with a byte order mark") << QByteArray(utf16.encode(QString::fromUtf8(
        document("<entry key=\"password\">密码</entry>").replace("UTF-8", "UTF-16"))));
    // Refused by Java: the pool cannot load such a file.
    QTest::newRow("no DOCTYPE") << QByteArray(
        "<properties><entry key=\"a\">1</entry></properties>");
    QTest::newRow("another DTD") << QByteArray(
        "<!DOCTYPE properties SYSTEM \"properties.dtd\"><properties></properties>");
    QTest::newRow("internal subset")
        << QByteArray("<!DOCTYPE properties SYSTEM \"http://java.sun.com/dtd/properties.dtd\" "
                      "[<!ENTITY e \"v\">]><properties><entry key=\"a\">&e;</entry></properties>");
    QTest::newRow("another root") << doctype + "<props><entry key=\"a\">1</entry></props>";
    QTest::newRow("entry without a key") << document("<entry>1</entry>");
    QTest::newRow("unknown element") << document("<foo/>");
    QTest::newRow("two comments") << document("<comment/><comment/>");
    QTest::newRow("prefixed entry") << document("<p:entry key=\"a\">1</p:entry>");
    QTest::newRow("not closed") << doctype + "<properties><entry key=\"a\">1</entry>";
    QTest::newRow("content after the root") << document("") + "<x/>";
    QTest::newRow("empty") << QByteArray();
}

// What the pool's config filter reads of an .xml config.file, loadFromXML's reading of it.
void TestKeyApart::xmlPropertiesReadAsJavaReadsThem()
{
    QFETCH(QByteArray, bytes);
    // Java's own reading is the measure: the same bytes go to readConfigWithJava and to
    // loadXmlProperties, so the rows need no expected values.
    const JavaConfigRead java = readConfigWithJava("xml-properties", bytes);
    QString error;
    const std::optional<PropertyEntries> ours = loadXmlProperties(bytes, &error);
    // Refusing is compared before content: a document has to be read by both or by neither. The
    // message shows both complaints, since just one side may have one.
    QVERIFY2(ours.has_value() == java.read,
             qPrintable(QStringLiteral("ours: %1 / Java: %2").arg(error, java.complaint)));
    if (!ours) {
        QVERIFY(!error.isEmpty());
        return;
    }
    // insert overwrites, so of two entries with one key the later stays: a=1 followed by a=2
    // leaves a=2, as a Java properties table would.
    QMap<QString, QString> read;
    for (const auto& [key, value] : *ours)
        read.insert(key, value);
    QMap<QString, QString> expected;
    for (auto it = java.settings.cbegin(); it != java.settings.cend(); ++it)
        expected.insert(it.key(), it->value);
    QCOMPARE(read, expected);
}

// Builds the rows in three steps: the row calls list the cases, the loop writes their files and
// fills in the paths, and poolDecisions runs the real pool over them together. The pool's answers
// travel with the rows as a column, so the test itself just compares.
void TestKeyApart::settingsAreTakenWhereThePoolTakesThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyApart");
    QTest::addColumn<SettingSource>("source");
    QTest::addColumn<QString>("reason"); // part of the headline, when the pool does not decrypt
    QTest::addColumn<PoolDecision>("pool");
    struct Row
    {
        const char* name;
        const char* format;   // PoolDecryptDecision's
        QString text;         // %1: the file config.file names, when there is one
        QString fileName;     // in the test's folder
        QString file;         // its text
        QStringList jvm;      // the pool's -D options (name=value), pasted or not
        QString keyApart;     // stands for what is not pasted
        SettingSource source; // where the check takes the key
        QString reason;
    };
    QList<Row> rows;
    const auto row = [&rows](const char* name, const char* format, const QString& text,
                             const QString& fileName, const QString& file, const QStringList& jvm,
                             const QString& keyApart, SettingSource source,
                             const QString& reason = {}) {
        rows.append({name, format, text, fileName, file, jvm, keyApart, source, reason});
    };
    using enum SettingSource;
    const QString a = keyA();
    const QString b = keyB();
    const QString on = QStringLiteral("filters=stat,config\n");
    const QString both = QStringLiteral("config.decrypt.key=%1\npassword=%2\n").arg(a, Cipher);
    const QString keyOnly = QStringLiteral("config.decrypt.key=");
    const QString fromFile =
        on + QStringLiteral("connectionProperties=config.decrypt=true;config.file=file://%1\n");
    // A password value that keyA does not open, used to tell which of two passwords was taken.
    const QString notACipher = QStringLiteral("bm90IGEgY2lwaGVy");
    const QString doesNotOpen = QStringLiteral("这把公钥打不开密码");
    const QString unloadable = QStringLiteral("连接池读不了");

    // Neither key nor password is in the configuration, so decrypting proves that the file was
    // read for both.
    row("file holds the key and the password", "druid-properties", fromFile, "both.properties",
        both, {}, {}, ConfigFile);
    row("file holds the key, the configuration the password", "druid-properties",
        fromFile + QStringLiteral("password=") + Cipher, "key.properties", keyOnly + a, {}, {},
        ConfigFile);
    const QString withKey =
        on + QStringLiteral("password=%1\nconnectionProperties=config.decrypt=true;"
                            "config.decrypt.key=%2;config.file=file://%3\n");
    // The third argument puts "%1" back as text, so that the loop below can still fill in the
    // path. The configuration's key is keyB, so decrypting shows that the file's keyA was used.
    row("file's key before the connection properties'", "druid-properties",
        withKey.arg(Cipher, b, QStringLiteral("%1")), "key-a.properties", keyOnly + a, {}, {},
        ConfigFile);
    // The same two keys swapped: the configuration's right key does not rescue the file's wrong
    // one, and the source reported is still the file.
    row("file's wrong key before the connection properties' right one", "druid-properties",
        withKey.arg(Cipher, a, QStringLiteral("%1")), "key-b.properties", keyOnly + b, {}, {},
        ConfigFile, doesNotOpen);
    row("file's password before the configuration's", "druid-properties",
        fromFile + QStringLiteral("password=") + notACipher, "password.properties", both, {}, {},
        ConfigFile);
    row("switch in the file", "druid-properties",
        on + QStringLiteral("connectionProperties=config.file=file://%1\n"), "switch.properties",
        both + QStringLiteral("config.decrypt=TRUE\n"), {}, {}, ConfigFile);
    // The key and the password come from the file, the switch from the configuration. Decryption
    // is off, yet the check still has to say where the key would come from.
    row("the connection properties' switch before the file's", "druid-properties",
        on + QStringLiteral("connectionProperties=config.decrypt=false;config.file=file://%1\n"),
        "switch-on.properties", both + QStringLiteral("config.decrypt=true\n"), {}, {}, ConfigFile,
        QStringLiteral("config.decrypt 是“false”"));
    row("XML properties file", "druid-properties", fromFile, "druid.xml",
        xmlProperties(QStringLiteral("<entry key=\"config.decrypt.key\">%1</entry>\n"
                                     "<entry key=\"password\">%2</entry>\n")
                          .arg(a, Cipher)),
        {}, {}, ConfigFile);
    const QString fixtures = QStringLiteral(KESTRUNE_FIXTURES "/check/");
    row("XML properties file with the switch", "druid-properties",
        on + QStringLiteral("connectionProperties=config.file=file://") + fixtures +
            QStringLiteral("config-file-properties.xml\n"),
        {}, {}, {}, {}, ConfigFile);
    row("plain path", "druid-properties",
        on + QStringLiteral("connectionProperties=config.decrypt=true;config.file=%1\n"),
        "plain.properties", both, {}, {}, ConfigFile);
    row("Spring Boot YAML", "boot-yaml",
        QStringLiteral("spring:\n  datasource:\n    druid:\n      filters: stat,config\n"
                       "      connection-properties: config.decrypt=true;config.file=file://%1\n"),
        "boot.properties", both, {}, {}, ConfigFile);
    // The option appears twice: in the text for the check, and in jvm for the real pool, which is
    // given its options apart from the text. The path is filled into both.
    row("-Ddruid.config.file pasted", "druid-properties",
        QStringLiteral("JAVA_OPTS=\"-Ddruid.config.file=file://%1\"\n") + on +
            QStringLiteral("connectionProperties=config.decrypt=true\n"),
        "pasted.properties", both, {QStringLiteral("druid.config.file=file://%1")}, {}, ConfigFile);
    // config.file= is present but empty, and that is enough to keep the option from being used.
    // The file with the right key plays no part; the pool falls back on its default key, which
    // does not open the password.
    row("an empty config.file hides -Ddruid.config.file", "druid-properties",
        QStringLiteral("JAVA_OPTS=\"-Ddruid.config.file=file://%1\"\n") + on +
            QStringLiteral("connectionProperties=config.decrypt=true;config.file=\npassword=") +
            Cipher,
        "hidden.properties", keyOnly + a, {QStringLiteral("druid.config.file=file://%1")}, {},
        PoolDefault, QStringLiteral("默认公钥，这把公钥打不开密码"));
    row("-Ddruid.config.decrypt.key pasted", "druid-properties",
        on + QStringLiteral("connectionProperties=config.decrypt=true\npassword=%1\n"
                            "java -Ddruid.config.decrypt.key=%2 -jar app.jar\n")
                 .arg(Cipher, a),
        {}, {}, {QStringLiteral("druid.config.decrypt.key=") + a}, {}, JvmOption);
    QFile pasted(fixtures + QStringLiteral("jvm-options.properties"));
    QVERIFY(pasted.open(QIODevice::ReadOnly));
    row("-Ddruid.config.decrypt.key pasted in JAVA_OPTS", "druid-properties",
        QString::fromUtf8(pasted.readAll()), {}, {},
        {QStringLiteral("druid.config.decrypt.key=") + a}, {}, JvmOption);
    row("-Ddruid.config.decrypt pasted", "druid-properties",
        on + QStringLiteral("connectionProperties=config.decrypt.key=%1\npassword=%2\n"
                            "java -Ddruid.config.decrypt=true -jar app.jar\n")
                 .arg(a, Cipher),
        {}, {}, {QStringLiteral("druid.config.decrypt=true")}, {}, Configuration);
    // keyB in the connection properties is taken before keyA in the option, so the pool fails
    // although the right key is at hand.
    row("the connection properties' key before -Ddruid.config.decrypt.key", "druid-properties",
        on + QStringLiteral("connectionProperties=config.decrypt=true;config.decrypt.key=%1\n"
                            "password=%2\njava -Ddruid.config.decrypt.key=%3 -jar app.jar\n")
                 .arg(b, Cipher, a),
        {}, {}, {QStringLiteral("druid.config.decrypt.key=") + a}, {}, Configuration, doesNotOpen);
    // The pool gets the option and the text does not show it. Giving the same key apart has to
    // bring the check to the pool's result.
    row("key apart for a -D option not pasted", "druid-properties",
        on + QStringLiteral("connectionProperties=config.decrypt=true\npassword=") + Cipher, {}, {},
        {QStringLiteral("druid.config.decrypt.key=") + a}, a, KeyApart);
    const QString twoPasswords =
        on + QStringLiteral("password=%1\nconnectionProperties=config.decrypt=true;"
                            "config.decrypt.key=%2;password=%3\n");
    // arg fills in the data source's password, the key and the connection properties' password, in
    // this order. Here the last is the good one and decryption works; the next row swaps the two
    // passwords and it fails, so the connection properties' password is taken both times.
    row("the connection properties' password before the data source's", "druid-properties",
        twoPasswords.arg(notACipher, a, Cipher), {}, {}, {}, {}, Configuration);
    row("the data source's password after the connection properties'", "druid-properties",
        twoPasswords.arg(Cipher, a, notACipher), {}, {}, {}, {}, Configuration, doesNotOpen);
    // The pool stops at them; the key it would have used is the one left without the file.
    row("file the pool cannot load: a malformed escape", "druid-properties", fromFile,
        "escape.properties", both + QStringLiteral("x=\\uZZZZ\n"), {}, {}, PoolDefault, unloadable);
    // The file holds the password, but the pool gets nothing from it. PoolDefault is expected
    // because no other place names a key.
    row("file the pool cannot load: XML without its DOCTYPE", "druid-properties", fromFile,
        "no-doctype.xml",
        QStringLiteral("<properties><entry key=\"password\">%1</entry></properties>").arg(Cipher),
        {}, {}, PoolDefault, unloadable);

    // Runs parallel to rows: index i means the same case in both, and in the pool's decisions.
    QList<PoolCase> cases;
    for (const Row& each : rows) {
        const QString path = m_files.filePath(each.fileName);
        if (!each.fileName.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(each.file.toUtf8());
            file.close();
            // The check only reads it.
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
        }
        QStringList jvm;
        for (const QString& option : each.jvm)
            jvm.append(QString(option).replace(QStringLiteral("%1"), path));
        cases.append({each.format, QString(each.text).replace(QStringLiteral("%1"), path), jvm});
    }
    const QList<PoolDecision> pool = poolDecisions(cases, {REFERENCE_BOOT2_CLASSPATH}).value(0);
    // The text comes from cases, where the path is filled in, and not from rows, where it still
    // holds %1.
    for (qsizetype i = 0; i < rows.size(); ++i)
        QTest::newRow(rows[i].name) << cases[i].text << rows[i].keyApart << rows[i].source
                                    << rows[i].reason << pool.value(i);
}

// The check decrypts exactly when the real pool, given the same configuration, file and JVM
// options, decrypts, to the same password; its headline names the key that did it.
void TestKeyApart::settingsAreTakenWhereThePoolTakesThem()
{
    QFETCH(QString, text);
    QFETCH(QString, keyApart);
    QFETCH(SettingSource, source);
    QFETCH(QString, reason);
    QFETCH(PoolDecision, pool);
    // A pool run that failed tells nothing about the configuration, so it ends the test before the
    // comparison.
    QVERIFY2(pool.error.isEmpty(), qPrintable(describe(pool)));
    // What the pool logs in with once its config filter ran: the password, or not. (Its
    // isDecrypt line leaves config.file out.)
    const bool poolDecrypts = pool.filter && pool.password == "Kestrune-check-1";
    // The check gets the text and the key given apart and nothing of the pool's own options: those
    // have to be found in the text or be made up for by the key.
    const ConfigFindings findings =
        checkConfiguration(text, detectConfigFormat(text), CheckInputs{keyApart});
    const QStringList lines = findingLines(findings, {});
    const QString shown =
        lines.join(QLatin1Char('\n')) + QStringLiteral("\npool: ") + describe(pool);
    // Compared as an equality, so it fails both when the check promises too much and when it
    // misses a decryption.
    QVERIFY2((findings.verdict == ConfigVerdict::Decrypts) == poolDecrypts, qPrintable(shown));
    QCOMPARE(findings.keySource, source);
    if (poolDecrypts) {
        QCOMPARE(findings.decrypted, pool.password);
        QCOMPARE(lines.first(), decryptsWith(source));
        // A row with a reason claims that the pool will not decrypt. The two branches hold that
        // claim against what the pool really did.
        QVERIFY(reason.isEmpty());
    } else {
        QVERIFY2(!reason.isEmpty() && lines.first().contains(reason), qPrintable(shown));
    }
}

// Several rows need no file at all: what config.file says is enough to see that it cannot be read.
void TestKeyApart::unreadableConfigFileIsNamedNotGuessed_data()
{
    QTest::addColumn<QString>("named"); // config.file
    QTest::addColumn<QString>("why");   // part of the line
    QTest::newRow("remote") << "http://config.example/druid.properties"
                            << "远程地址";
    QTest::newRow("remote, TLS") << "https://config.example/druid.xml"
                                 << "远程地址";
    QTest::newRow("class path") << "classpath:druid.properties"
                                << "类路径";
    QTest::newRow("relative path") << "conf/druid.properties"
                                   << "相对路径";
    QTest::newRow("relative after file://") << "file://conf/druid.properties"
                                            << "相对路径";
    QTest::newRow("placeholder") << "${DRUID_CONFIG_FILE}"
                                 << "占位符";
    QTest::newRow("missing") << "file://" + m_files.filePath(QStringLiteral("missing.properties"))
                             << "本机没有";
    QTest::newRow("folder") << m_files.path() << "是文件夹";
    if (!m_pipe.isEmpty())
        QTest::newRow("FIFO without a writer") << m_pipe << "命名管道";
    const QString large = m_files.filePath(QStringLiteral("large.properties"));
    QFile file(large);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The key stands in the first line and ConfigFileLimit bytes of # follow, so the file is over
    // the limit by the length of that line. A check that read up to the limit and stopped would
    // find the key; the row asks for the file to be named as too large instead.
    file.write(QByteArray("config.decrypt.key=") + keyA().toLatin1() + '\n' +
               QByteArray(ConfigFileLimit, '#'));
    file.close();
    QTest::newRow("larger than 1 MiB") << large << "超过 1 MiB";
}

// A config.file the page cannot read is named in a line at once, never waited on; its key is
// the one the key given apart stands for.
void TestKeyApart::unreadableConfigFileIsNamedNotGuessed()
{
    QFETCH(QString, named);
    QFETCH(QString, why);
    const QString text = QStringLiteral("filters=config\npassword=%1\n"
                                        "connectionProperties=config.decrypt=true;config.file=%2\n")
                             .arg(Cipher, named);
    // Each row runs twice: without a key apart, where the key is out of sight, and with keyA,
    // which decrypts.
    for (const QString& keyApart : {QString(), keyA()}) {
        const std::optional<ConfigFindings> findings =
            checkWithin(std::chrono::seconds(10), text, keyApart);
#ifdef Q_OS_UNIX
        // Runs before the QVERIFY2 that reports the failure, since that returns from the test.
        // Opening and closing the write end gives the held reader an end of file, so the abandoned
        // thread can finish. O_NONBLOCK keeps this open from hanging in turn: without a reader it
        // fails at once.
        if (!findings && !m_pipe.isEmpty()) {
            // A writer lets a reader held on the FIFO go.
            const int writer =
                ::open(QFile::encodeName(m_pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
#endif
        QVERIFY2(findings, "the check waited on the file");
        const QStringList lines = findingLines(*findings, {});
        const QString all = lines.join(QLatin1Char('\n'));
        if (keyApart.isEmpty()) {
            // A verdict of its own and not DoesNotDecrypt, because the key may be in the file that
            // was not read.
            QCOMPARE(findings->verdict, ConfigVerdict::KeyOutOfSight);
            QVERIFY2(lines.first().startsWith(QStringLiteral("公钥不在这段配置里，无法检查：")) &&
                         lines.first().contains(why),
                     qPrintable(all));
            QVERIFY(findings->decrypted.isEmpty());
            // Not the pool's default key: the file's may well be there.
            QVERIFY(!findings->traps.contains(ConfigTrap::DefaultKey));
        } else {
            QVERIFY2(findings->verdict == ConfigVerdict::Decrypts, qPrintable(all));
            QCOMPARE(findings->keySource, SettingSource::KeyApart);
            QCOMPARE(lines.first(), decryptsWith(SettingSource::KeyApart));
            // What the file may still hold, which the page did not see.
            QVERIFY2(lines.filter(why).filter(QStringLiteral("本页没有看到")).size() == 1,
                     qPrintable(all));
        }
    }
}

void TestKeyApart::keyApartStandsForWhatThePageCannotSee_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyApart");
    QTest::addColumn<ConfigVerdict>("verdict");
    QTest::addColumn<QString>("headline"); // its start
    QTest::addColumn<QString>("line");     // part of another line; empty for none in particular
    QTest::addColumn<bool>("defaultKey");  // the default key's trap is shown
    QTest::addColumn<bool>("keyOrder");    // the line with the pool's order of keys is shown
    const QString a = keyA();
    const QString b = keyB();
    const QString yaml = QStringLiteral("spring:\n  datasource:\n    druid:\n"
                                        "      filters: stat,config\n      password: %1\n"
                                        "      connect-properties:\n"
                                        "        config.decrypt: true\n"
                                        "        config.decrypt.key: ${DRUID_PUBLIC_KEY}\n");
    const QString noKey = QStringLiteral("filters=config\npassword=%1\n"
                                         "connectionProperties=config.decrypt=true\n");
    const QString placeholderLine = QStringLiteral("这次是占位符“${DRUID_PUBLIC_KEY}”");
    using enum ConfigVerdict;
    QTest::newRow("placeholder key, no key apart")
        << yaml.arg(Cipher) << QString() << Placeholder << "占位符，无法检查" << placeholderLine
        << false << true;
    QTest::newRow("placeholder key, its value apart")
        << yaml.arg(Cipher) << a << Decrypts << "可以解密：用另给的公钥"
        << "这次用的是另给的公钥" << false << true;
    // Blanks before the key and a tab after it, as a paste may bring them. keyB is still reported
    // as a key that does not open the password.
    QTest::newRow("placeholder key, another key apart")
        << yaml.arg(Cipher) << QStringLiteral("  ") + b + QStringLiteral("\t") << DoesNotDecrypt
        << "无法解密：这把公钥打不开密码"
        << "这次用的是另给的公钥" << false << true;
    QTest::newRow("placeholder in a pasted option")
        << QStringLiteral("JAVA_OPTS=\"-Ddruid.config.decrypt.key=${DRUID_PUBLIC_KEY}\"\n") +
               noKey.arg(Cipher)
        << QString() << Placeholder << "占位符，无法检查" << placeholderLine << false << true;
    QTest::newRow("placeholder in a pasted option, its value apart")
        << QStringLiteral("JAVA_OPTS=\"-Ddruid.config.decrypt.key=${DRUID_PUBLIC_KEY}\"\n") +
               noKey.arg(Cipher)
        << a << Decrypts << "可以解密：用另给的公钥"
        << "第 1 行是 JVM 参数" << false << true;
    // The key apart fills in for a key and not for the password, which is still unknown, so there
    // is nothing to decrypt.
    QTest::newRow("a placeholder password is not the key's to fill")
        << noKey.arg(QStringLiteral("${DB_PASSWORD}")) << a << Placeholder << "占位符，无法检查"
        << "" << false << true;
    // replace runs after arg and turns the switch into a switch followed by keyB. keyA would open
    // the password, but the configuration's own key is used, and with it the line on the order of
    // keys goes away.
    QTest::newRow("the configuration's own key comes before the key apart")
        << noKey.arg(Cipher).replace(QStringLiteral("decrypt=true"),
                                     QStringLiteral("decrypt=true;config.decrypt.key=") + b)
        << a << DoesNotDecrypt << "无法解密：这把公钥打不开密码"
        << "" << false << false;
    QTest::newRow("key apart where the configuration gives none")
        << noKey.arg(Cipher) << a << Decrypts << "可以解密：用另给的公钥"
        << "这次用的是另给的公钥" << false << true;
    // The one row where the default key's trap is expected: nothing names a key, and there is no
    // unreadable file that could hold one.
    QTest::newRow("no key anywhere: the pool's default")
        << noKey.arg(Cipher) << QString() << DoesNotDecrypt << "无法解密：没有 config.decrypt.key"
        << "这次用的是连接池自带的默认公钥" << true << true;
    // The file could hold a key, but the switch is already off in the connection properties, which
    // come before the file, so the verdict does not depend on what the file says.
    QTest::newRow("unreadable config.file, switched off by the configuration")
        << QStringLiteral("filters=config\npassword=%1\nconnectionProperties=config.decrypt=false;"
                          "config.file=https://config.example/druid.properties\n")
               .arg(Cipher)
        << QString() << DecryptionOff << "解密未开启：config.decrypt 是“false”"
        << "" << false << true;
    // The key is there and the password is not. The headline points to the file as a place where
    // it may be, rather than calling it missing outright.
    QTest::newRow("unreadable config.file, no password in the configuration")
        << QStringLiteral("filters=config\nconnectionProperties=config.decrypt=true;"
                          "config.file=classpath:druid.properties\n")
        << a << DoesNotDecrypt << "无法解密：没有找到加密后的密码（password），它也许在"
        << "" << false << true;
    // The file is named and cannot be read, but without the config filter nothing would read it,
    // so it plays no part. The key is the configuration's own, hence no line on the order.
    QTest::newRow("config filter off: config.file not read")
        << QStringLiteral("filters=stat\npassword=%1\nconnectionProperties=config.decrypt=true;"
                          "config.decrypt.key=%2;config.file=classpath:druid.properties\n")
               .arg(Cipher, a)
        << QString() << DecryptionOff << "解密未开启：config 过滤器没有打开"
        << "" << false << false;
}

// Where the key given apart stands in the pool's order, and what the page says it cannot see.
void TestKeyApart::keyApartStandsForWhatThePageCannotSee()
{
    QFETCH(QString, text);
    QFETCH(QString, keyApart);
    QFETCH(ConfigVerdict, verdict);
    QFETCH(QString, headline);
    QFETCH(QString, line);
    QFETCH(bool, defaultKey);
    QFETCH(bool, keyOrder);
    const ConfigFindings findings =
        checkConfiguration(text, detectConfigFormat(text), CheckInputs{keyApart});
    const QStringList lines = findingLines(findings, {});
    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(findings.verdict == verdict, qPrintable(all));
    QVERIFY2(lines.first().startsWith(headline), qPrintable(all));
    // mid(1) leaves out the headline, so the text has to stand in a further line, and in exactly
    // one.
    QVERIFY2(line.isEmpty() || lines.mid(1).filter(line).size() == 1, qPrintable(all));
    QCOMPARE(findings.traps.contains(ConfigTrap::DefaultKey), defaultKey);
    // The pool's order, once, whenever the key is not simply the configuration's own.
    QVERIFY2(lines.filter(QStringLiteral("公钥来源：连接池依次找")).size() == (keyOrder ? 1 : 0),
             qPrintable(all));
}

QTEST_MAIN(TestKeyApart)
#include "tst_keyapart.moc"
