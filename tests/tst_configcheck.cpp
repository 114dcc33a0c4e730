/*
 * Tests the code that writes, reads and judges configurations of a Druid pool, largely by setting
 * its answer beside Java's for the same text: Properties.load, SnakeYAML, Spring Boot's loaders
 * and the real pool. Where the real pool is asked, the _data function first collects its texts
 * into one list of PoolCase, calls realPoolDecisions() once and stores the answers as columns;
 * list positions tie answers to rows. The other Java comparisons are made in the test functions.
 * The helpers at the top build configurations around one key pair and one cipher, so a change to
 * one of these must be made to the others. A java program has to be on the path.
 */
#include "CheckReport.h"
#include "ConfigFileRead.h"
#include "ConfigFindings.h"
#include "ConfigFormat.h"
#include "JavaConfigReader.h"
#include "JavaProperties.h"
#include "PasswordEncryption.h"
#include "PoolBuildSettings.h"
#include "PoolConfiguration.h"
#include "PoolSettings.h"
#include "ReadLimits.h"
#include "RealPoolDecision.h"
#include "RecordedKeySet.h"
#include "RsaKeyText.h"
#include "SpringYamlReference.h"
#include "TargetFormat.h"
#include "YamlEntries.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Lets these types be columns of QTest tables. The macro has to stand outside any namespace and
// ahead of the first addColumn() or QFETCH that uses the type.
Q_DECLARE_METATYPE(PoolTarget)
Q_DECLARE_METATYPE(ConfigFormat)
Q_DECLARE_METATYPE(ConfigVerdict)
Q_DECLARE_METATYPE(QList<ConfigTrap>)
Q_DECLARE_METATYPE(PasswordEncryption::Outcome)

namespace {

// KESTRUNE_FIXTURES is a string literal set by the build, so the compiler joins it to the slash.
// Names may hold a folder, as in "check/placeholder.yml".
QString fixture(const QString& name)
{
    return QStringLiteral(KESTRUNE_FIXTURES "/") + name;
}

// "privateKey:..." and "publicKey:..." of a recorded key set.
QString keySetValue(const QString& file, const QString& name)
{
    return recordedKeySetValue(file, name);
}

// Awkward passwords, as in the snippet tests: each one would break a format's syntax if it
// were written unescaped. All fit a 512-bit key's 53 bytes.
const QList<std::pair<const char*, QString>>& awkwardPasswords()
{
    static const QList<std::pair<const char*, QString>> passwords{
        {"plain", QStringLiteral("123456")},
        {"leading blank", QStringLiteral("  pass")},
        {"leading comment sign", QStringLiteral("#pass")},
        {"leading bang", QStringLiteral("!pass")},
        {"leading separators", QStringLiteral("=:pass")},
        {"trailing blanks", QStringLiteral("pass \t")},
        {"backslashes", QStringLiteral("\\u0041\\n\\\\p")},
        {"line breaks", QStringLiteral("a\tb\nc\rd\r\ne")},
        {"quotes", QStringLiteral("\"pass\" 'word'")},
        {"XML markup", QStringLiteral("<&>\"'&#65;")},
        {"YAML indicators", QStringLiteral("- ? : # x: y #z ---")},
        {"YAML boolean", QStringLiteral("yes")},
        {"YAML octal", QStringLiteral("0123")},
        {"YAML null", QStringLiteral("~")},
        {"placeholder-like", QStringLiteral("$x{y}")},
        {"semicolon", QStringLiteral("a;config.decrypt=false")},
        {"empty", QString()},
        {"non-ASCII", QStringLiteral("密码é€😀")},
    };
    return passwords;
}

// The double's ciphers for the passwords, made with the JDK's Cipher as the pool makes them.
QStringList runDoubleEncrypt(const QString& privateKey, const QStringList& passwords,
                             QString* error)
{
    // The double takes the private key first and then any number of passwords, so one JVM start
    // serves the whole list.
    QStringList arguments{QStringLiteral("-cp"), QStringLiteral(KEYTOOL_DOUBLE_JAR),
                          QStringLiteral("com.alibaba.druid.filter.config.ConfigTools"),
                          privateKey};
    // Hex of the UTF-8 bytes keeps line breaks, quotes and non-ASCII characters whole on a command
    // line: "123456" goes as 313233343536, and an empty password as an empty argument.
    for (const QString& password : passwords)
        arguments.append(QString::fromLatin1(password.toUtf8().toHex()));
    QProcess java;
    java.setProgram(QStringLiteral("java"));
    java.setArguments(arguments);
    // A copy of the whole environment, because what is set on a QProcess replaces the inherited
    // one. The mode reaches this child only, not the test process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTRUNE_DOUBLE_MODE"), QStringLiteral("encrypt"));
    java.setProcessEnvironment(environment);
    java.start();
    // waitForFinished() is false when java cannot be started as well as after 60 seconds.
    if (!java.waitForFinished(60000) || java.exitCode() != 0) {
        *error = QString::fromUtf8(java.readAllStandardError());
        // Callers notice a failure by the size of the list, which then differs from that of the
        // passwords.
        return {};
    }
    // One cipher per line, in the order of the passwords. Skipping empty parts drops the piece
    // after the last line end.
    return QString::fromLatin1(java.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The key set and encrypted password of the configurations in fixtures/check.
const QString CheckPublicKey = QStringLiteral(
    "MFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBAM3RSQK5xiXlnFbbz/kJkh3bwJpKjHAhCMcrqu7yIe/1ZZWJjN7fc1Ev9nW"
    "sqY1LzivUEir8RpTpE1+gvyhUZoMCAwEAAQ==");
// Made with the private key that belongs to CheckPublicKey. Tests expect "Kestrune-check-1" from
// it, so key, cipher and that text change together.
const QString CheckCipher =
    QStringLiteral("oBtgMyMmRojR7B4RLOYCYu9jNjJY+EFYkG9/T6czURGt2CmZkzFME9r+"
                   "EneO3liN0Tmf2B7nCkpdmwYSwuQYrQ==");

// A bare value of config.decrypt in a YAML map of connection properties, and whether SnakeYAML
// makes it a Boolean. The starter binds the map as text all the same: a Boolean becomes "true"
// or "false", which the pool reads.
struct DecryptSwitchForm
{
    // Exactly what stands after the colon, with its quotes if it has any.
    const char* form;
    // Tells the type, not the value: "off" is true here because SnakeYAML makes it a Boolean.
    bool boolean;
};

// One table for two tests: one holds it against SnakeYAML, the other puts each form into a
// configuration and asks the real pool.
const QList<DecryptSwitchForm>& decryptSwitchForms()
{
    // Six words in three spellings each make the eighteen Booleans. Positions count:
    // decryptSwitchFormsAreSnakeYamls() names its keys f0, f1 and so on after them.
    static const QList<DecryptSwitchForm> forms{
        {"true", true},
        {"True", true},
        {"TRUE", true},
        {"yes", true},
        {"Yes", true},
        {"YES", true},
        {"on", true},
        {"On", true},
        {"ON", true},
        {"false", true},
        {"False", true},
        {"FALSE", true},
        {"no", true},
        {"No", true},
        {"NO", true},
        {"off", true},
        {"Off", true},
        {"OFF", true},
        // SnakeYAML's Boolean forms are these eighteen only: YAML 1.1's y and n are text.
        {"TRue", false},
        {"tRUE", false},
        {"y", false},
        {"Y", false},
        {"n", false},
        {"N", false},
        {"yEs", false},
        {"oN", false},
        {"'on'", false},
        {"\"TRUE\"", false},
    };
    return forms;
}

// The form goes in without added quotes, so SnakeYAML decides its type. The filter, key and cipher
// are right in every text, which leaves the switch as the only thing that can stop decryption.
QString withDecryptSwitch(const char* form)
{
    return QStringLiteral("spring:\n"
                          "  datasource:\n"
                          "    druid:\n"
                          "      password: %1\n"
                          "      filters: stat,config\n"
                          "      connect-properties:\n"
                          "        config.decrypt: %2\n"
                          "        config.decrypt.key: %3\n")
        .arg(CheckCipher, QLatin1String(form), CheckPublicKey);
}

// How a configuration gives config.decrypt: PoolDecryptDecision's format, the format the page
// tells, and the text for a value (nothing: no config.decrypt at all). The key and cipher are
// keyset-512-a's; the cipher opens to "Kestrune-check-1".
struct SwitchSetting
{
    // Label of the setting; the value's label is added to it for the row name, as in "Tomcat
    // Resource: on".
    const char* name;
    // Finer than the format below: "boot-properties" and "druid-properties" are both Properties to
    // the page, but the pool is set up differently for each.
    const char* poolFormat;
    ConfigFormat format;
    // A plain function pointer, so the lambdas in switchSettings() must not capture anything.
    QString (*text)(const std::optional<QString>& value);
};

// The public half of the pair that CheckCipher was made with, read from its fixture file at each
// call.
QString publicKeyA()
{
    return keySetValue(QStringLiteral("keyset-512-a.txt"), QStringLiteral("publicKey"));
}

// config.decrypt=<value>;config.decrypt.key=<key>, as the pool splits it.
QString connectionText(const std::optional<QString>& value)
{
    // With "on" this gives config.decrypt=on;config.decrypt.key=... and without a value the text
    // begins at config.decrypt.key, with no semicolon in front.
    return (value ? QStringLiteral("config.decrypt=") + *value + QLatin1Char(';') : QString()) +
           QStringLiteral("config.decrypt.key=") + publicKeyA();
}

// The ampersand has to go first. Otherwise the quote's &quot; would have its own ampersand escaped
// and come out as &amp;quot;. The parameter is a copy, which replace() changes in place.
QString xmlEscaped(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"));
}

// A connect-properties map in YAML with the value written by `written`, under keys named by
// `key` (config.decrypt → the key as written).
QString yamlMap(const std::optional<QString>& value, QString (*written)(const QString&),
                QString (*key)(const QString&))
{
    // `key` is applied to both names and `written` to the switch's value only. With "on",
    // singleQuoted and asWritten the line is config.decrypt: 'on'. Without a value the whole line
    // is left out and the key line remains. Each arg() call belongs to the literal just before it,
    // so %1 can be used again in each piece.
    return QStringLiteral("spring:\n  datasource:\n    druid:\n      password: %1\n"
                          "      filters: stat,config\n      connect-properties:\n")
               .arg(CheckCipher) +
           (value ? QStringLiteral("        %1: %2\n")
                        .arg(key(QStringLiteral("config.decrypt")), written(*value))
                  : QString()) +
           QStringLiteral("        %1: %2\n")
               .arg(key(QStringLiteral("config.decrypt.key")), publicKeyA());
}

// Changes nothing; it fills either function slot of yamlMap() when the value or key is to stand
// bare.
QString asWritten(const QString& value)
{
    return value;
}

// Does not double quotes inside the value, so the value must hold no single quote. A value with
// double quotes keeps them as part of its text: "true" becomes '"true"'.
QString singleQuoted(const QString& value)
{
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// config.decrypt becomes "[config.decrypt]". The brackets make Spring Boot keep the dotted name as
// one map key, and the double quotes stop YAML from reading the bracket as the start of a list.
QString bracketed(const QString& key)
{
    return QStringLiteral("\"[") + key + QStringLiteral("]\"");
}

// Every way a user gives the switch: the starter's one text and its map (dotted, bracketed,
// bare and quoted values), the pool's own properties file, a Spring bean and a Tomcat resource.
const QList<SwitchSetting>& switchSettings()
{
    using enum ConfigFormat;
    // Each entry has a working filter, key and cipher, so the switch alone decides. The headline
    // test crosses these eleven settings with eight values, which gives 88 rows.
    static const QList<SwitchSetting> settings{
        {"Spring Boot properties, one text", "boot-properties", Properties,
         [](const std::optional<QString>& value) {
             // Here the filter is turned on by the starter's own filter.config.enabled; the map
             // settings that follow use the filters list instead.
             return QStringLiteral("spring.datasource.druid.password=%1\n"
                                   "spring.datasource.druid.filter.config.enabled=true\n"
                                   "spring.datasource.druid.connection-properties=%2\n")
                 .arg(CheckCipher, connectionText(value));
         }},
        {"Spring Boot properties, dotted map keys", "boot-properties", Properties,
         [](const std::optional<QString>& value) {
             // The dot at the end of the prefix joins the name:
             // connect-properties.config.decrypt=on.
             const QString prefix = QStringLiteral("spring.datasource.druid.connect-properties.");
             return QStringLiteral("spring.datasource.druid.password=%1\n"
                                   "spring.datasource.druid.filters=stat,config\n")
                        .arg(CheckCipher) +
                    (value ? prefix + QStringLiteral("config.decrypt=") + *value + QLatin1Char('\n')
                           : QString()) +
                    prefix + QStringLiteral("config.decrypt.key=") + publicKeyA() +
                    QLatin1Char('\n');
         }},
        {"Spring Boot properties, bracketed map keys", "boot-properties", Properties,
         [](const std::optional<QString>& value) {
             // No dot before the bracket: connect-properties[config.decrypt]=on.
             const QString prefix = QStringLiteral("spring.datasource.druid.connect-properties");
             return QStringLiteral("spring.datasource.druid.password=%1\n"
                                   "spring.datasource.druid.filters=stat,config\n")
                        .arg(CheckCipher) +
                    (value
                         ? prefix + QStringLiteral("[config.decrypt]=") + *value + QLatin1Char('\n')
                         : QString()) +
                    prefix + QStringLiteral("[config.decrypt.key]=") + publicKeyA() +
                    QLatin1Char('\n');
         }},
        {"Spring Boot YAML, one text", "boot-yaml", Yaml,
         [](const std::optional<QString>& value) {
             // The single quotes make the whole text one YAML string, in which double quotes that
             // belong to the value stay as they are.
             return QStringLiteral("spring:\n  datasource:\n    druid:\n      password: %1\n"
                                   "      filter:\n        config:\n          enabled: true\n"
                                   "      connection-properties: '%2'\n")
                 .arg(CheckCipher, connectionText(value));
         }},
        {"Spring Boot YAML map, bare values", "boot-yaml", Yaml,
         [](const std::optional<QString>& value) { return yamlMap(value, asWritten, asWritten); }},
        {"Spring Boot YAML map, quoted values", "boot-yaml", Yaml,
         [](const std::optional<QString>& value) {
             return yamlMap(value, singleQuoted, asWritten);
         }},
        {"Spring Boot YAML map, bracketed keys", "boot-yaml", Yaml,
         [](const std::optional<QString>& value) { return yamlMap(value, asWritten, bracketed); }},
        {"Druid properties file", "druid-properties", Properties,
         [](const std::optional<QString>& value) {
             // The pool's own names, without Spring Boot's prefix. The first placeholder is the
             // connection text and the second the cipher.
             return QStringLiteral("filters=stat,config\nconnectionProperties=%1\npassword=%2\n")
                 .arg(connectionText(value), CheckCipher);
         }},
        {"Spring XML bean, one text", "spring-xml", SpringXml,
         [](const std::optional<QString>& value) {
             // The connection text stands in an attribute bounded by double quotes, so a value
             // that has them itself must be escaped or the attribute would end early.
             return QStringLiteral(
                        "<beans xmlns=\"http://www.springframework.org/schema/beans\">\n"
                        "  <bean id=\"dataSource\" class=\"com.alibaba.druid.pool.DruidDataSource\""
                        " init-method=\"init\">\n"
                        "    <property name=\"filters\" value=\"stat,config\"/>\n"
                        "    <property name=\"connectionProperties\" value=\"%1\"/>\n"
                        "    <property name=\"password\" value=\"%2\"/>\n"
                        "  </bean>\n</beans>\n")
                 .arg(xmlEscaped(connectionText(value)), CheckCipher);
         }},
        {"Spring XML bean, props", "spring-xml", SpringXml,
         [](const std::optional<QString>& value) {
             // Each connection property is an element of its own here, so the value is element
             // text and no semicolon splits it.
             return QStringLiteral("<beans xmlns=\"http://www.springframework.org/schema/beans\">\n"
                                   "  <bean id=\"dataSource\" "
                                   "class=\"com.alibaba.druid.pool.DruidDataSource\">\n"
                                   "    <property name=\"filters\" value=\"stat,config\"/>\n"
                                   "    <property name=\"connectProperties\">\n      <props>\n") +
                    (value ? QStringLiteral("        <prop key=\"config.decrypt\">%1</prop>\n")
                                 .arg(xmlEscaped(*value))
                           : QString()) +
                    QStringLiteral("        <prop key=\"config.decrypt.key\">%1</prop>\n"
                                   "      </props>\n    </property>\n"
                                   "    <property name=\"password\" value=\"%2\"/>\n"
                                   "  </bean>\n</beans>\n")
                        .arg(publicKeyA(), CheckCipher);
         }},
        {"Tomcat Resource", "tomcat", TomcatXml,
         [](const std::optional<QString>& value) {
             // The attributes are the pool's property names, and the connection text is escaped
             // for the same reason as in the bean.
             return QStringLiteral(
                        "<Context>\n"
                        "  <Resource name=\"jdbc/app\" auth=\"Container\" "
                        "type=\"javax.sql.DataSource\"\n"
                        "            factory=\"com.alibaba.druid.pool.DruidDataSourceFactory\"\n"
                        "            filters=\"stat,config\" connectionProperties=\"%1\"\n"
                        "            password=\"%2\"/>\n</Context>\n")
                 .arg(xmlEscaped(connectionText(value)), CheckCipher);
         }},
    };
    return settings;
}

} // namespace

// Lets the real pool's answers travel as table columns.
Q_DECLARE_METATYPE(PoolDecision)

class TestConfigCheck : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs a test with its table by name, so a renamed test needs its _data slot renamed as
    // well, or it runs once without data.
    void boot3DifferencesAreListed_data();
    void boot3DifferencesAreListed();
    void propertiesReadAsJavaReadsThem_data();
    void propertiesReadAsJavaReadsThem();
    void writtenConfigurationReadsBackExactly_data();
    void writtenConfigurationReadsBackExactly();
    void writtenConfigurationChecksClean_data();
    void writtenConfigurationChecksClean();
    void fixtureFindings_data();
    void fixtureFindings();
    void verdictWordsOnlyInTheVerdict();
    void expectedPasswordIsCompared();
    void encryptionMatchesThePoolByteForByte_data();
    void encryptionMatchesThePoolByteForByte();
    void passwordLimitGrowsWithTheKey_data();
    void passwordLimitGrowsWithTheKey();
    void unusablePrivateKeysAreRefused_data();
    void unusablePrivateKeysAreRefused();
    void largeFilesAreRefused();
    void yamlScalarsTypedAsSnakeYamlTypesThem_data();
    void yamlScalarsTypedAsSnakeYamlTypesThem();
    void yamlFlattenedAsSnakeYamlReadsIt_data();
    void yamlFlattenedAsSnakeYamlReadsIt();
    void yamlDuplicateKeysRefusedAsSpringBootRefusesThem_data();
    void yamlDuplicateKeysRefusedAsSpringBootRefusesThem();
    void yamlSpringBoot3DifferencesAreSpringBoot3s_data();
    void yamlSpringBoot3DifferencesAreSpringBoot3s();
    void readingIsBounded_data();
    void readingIsBounded();
    void defaultKeyDecryptsAsThePoolWould_data();
    void defaultKeyDecryptsAsThePoolWould();
    void defaultKeyIsThePoolsPublishedKey();
    void decryptSwitchFormsAreSnakeYamls();
    void decryptSwitchInAYamlMap_data();
    void decryptSwitchInAYamlMap();
    void relaxedNamesOfConnectionProperties_data();
    void relaxedNamesOfConnectionProperties();
    void headlineIsWhatThePoolDoes_data();
    void headlineIsWhatThePoolDoes();
    void starterFilterSwitchReadAsTheStarterReadsIt_data();
    void starterFilterSwitchReadAsTheStarterReadsIt();
};

void TestConfigCheck::propertiesReadAsJavaReadsThem_data()
{
    // A row holds only the text. What it should mean is asked of Java in the test, so a new row
    // needs no expected value.
    QTest::addColumn<QString>("text");
    // A blank, a tab, = or : may end a key, but just one = or : is skipped: "e = : 5" gives e the
    // value ": 5". A lone "f" is a key with an empty value.
    QTest::newRow("separators") << QStringLiteral("a=1\nb:2\nc 3\nd\t=\t4\ne = : 5\nf\n");
    // A comment sign counts only as the first character of a line after blanks; in w=#4 it belongs
    // to the value.
    QTest::newRow("comments") << QStringLiteral("# x=1\n! y=2\n  # z=3\nw=#4\nv=!5\n");
    // The escaped signs belong to the key, which reads "k=ey:x y". In the value \q is simply q,
    // since a backslash before an ordinary letter is dropped.
    QTest::newRow("escapes") << QStringLiteral(
        "k\\=ey\\:x\\ y=\\t\\n\\r\\f\\\\\\q\\u0041\\u00e9\n");
    // Blanks at the start of a continued line are dropped, so a is "onetwothree". Two backslashes
    // at the end of b are one escaped backslash and do not continue the line. The last line ends
    // in a single backslash with nothing after it.
    QTest::newRow("continuations")
        << QStringLiteral("a=one\\\n    two\\\r\n\tthree\nb=x\\\\\nc=y\\\n\nd=z\\");
    // A continued line is never a comment: a becomes "1# not a comment".
    QTest::newRow("continued comment sign") << QStringLiteral("a=1\\\n# not a comment\n");
    // The other way round: a comment is not continued by its backslash, so b=2 is a setting.
    QTest::newRow("comment with a trailing backslash") << QStringLiteral("# c \\\nb=2\n");
    // A lone CR, a lone LF and the pair each end a line.
    QTest::newRow("line ends") << QStringLiteral("a=1\rb=2\r\nc=3\n\r\nd=4");
    // Blanks around the key and before the value go, but those after the value stay: a is "v"
    // followed by two blanks.
    QTest::newRow("blank lines") << QStringLiteral("\n \t\f\n  a  =  v  \n\n");
    QTest::newRow("later wins") << QStringLiteral("a=1\na=2\n");
    // The last line has an empty key with the value "d", which is an entry like any other.
    QTest::newRow("empty values") << QStringLiteral("a=\nb\nc:\n=d\n");
    // An escaped blank is part of the value, so a begins with two blanks.
    QTest::newRow("escaped blank in the value") << QStringLiteral("a=\\ \\ x\n");
}

void TestConfigCheck::propertiesReadAsJavaReadsThem()
{
    QFETCH(QString, text);
    // Properties.load reads a stream as ISO-8859-1; the last entry of a key wins.
    const JavaConfigRead java = readConfigWithJava("properties", text.toLatin1());
    // Shows what Java complained of when it could not read the text, before anything is compared
    // with it.
    QVERIFY2(java.read, qPrintable(java.complaint));
    const std::optional<PropertyEntries> ours = loadJavaProperties(text);
    QVERIFY(ours);
    // Inserting in order lets a later entry replace an earlier one, as Java's table does.
    // loadJavaProperties() itself may list a key twice.
    QMap<QString, QString> read;
    for (const auto& [key, value] : *ours)
        read.insert(key, value);
    // Only the values are taken over; the type that Java reports with each has no counterpart in a
    // properties file.
    QMap<QString, QString> expected;
    for (auto it = java.settings.cbegin(); it != java.settings.cend(); ++it)
        expected.insert(it.key(), it->value);
    // Comparing whole maps also catches a key that only one side has.
    QCOMPARE(read, expected);
}

void TestConfigCheck::writtenConfigurationReadsBackExactly_data()
{
    QTest::addColumn<PoolTarget>("target");
    QTest::addColumn<QString>("password");
    for (const PoolTarget target : poolTargets()) {
        // Each of the eighteen passwords is written in each target's format.
        for (const auto& [name, password] : awkwardPasswords())
            QTest::addRow("%s: %s", qPrintable(poolTargetName(target)), name) << target << password;
    }
}

// The snippet's password and key come back exactly as they went in, also where they are not
// Base64: the readers undo each format's escapes.
void TestConfigCheck::writtenConfigurationReadsBackExactly()
{
    QFETCH(PoolTarget, target);
    QFETCH(QString, password);
    // Backslash, both quotes, markup, separators, comment signs and an accented letter in one key,
    // none of which a Base64 key would need escaped.
    const QString key = QStringLiteral("k\\e\"y' <&> #!:= é");
    const QString text = poolConfiguration(target, key, password);
    QVERIFY(!text.isEmpty());
    // The reader gets no format from outside on the page, so the written text must be recognised
    // by its content alone.
    QCOMPARE(detectConfigFormat(text), targetFormat(target));
    QString error;
    const std::optional<PoolSettings> settings =
        readPoolSettings(text, targetFormat(target), &error);
    // The message carries the whole text, since the fault may lie in the writer as well as in the
    // reader.
    QVERIFY2(settings, qPrintable(error + QLatin1Char('\n') + text));
    QVERIFY(settings->password);
    QCOMPARE(settings->password->value, password);
    QVERIFY(settings->key);
    QCOMPARE(settings->key->value, key);
    QVERIFY(settings->decryptSwitch);
    // Both lines matter in YAML: a bare true would give the same value but not as text, so the
    // snippet has to quote it.
    QCOMPARE(settings->decryptSwitch->value, QStringLiteral("true"));
    QVERIFY(settings->decryptSwitch->isText);
    QVERIFY(settings->filterOn);
}

void TestConfigCheck::writtenConfigurationChecksClean_data()
{
    // Uses the same columns and rows, so a password added to awkwardPasswords() is tested both for
    // its spelling and through real encryption.
    writtenConfigurationReadsBackExactly_data();
}

// What the 配置 page writes for a real set decrypts to the password, with nothing to fix.
void TestConfigCheck::writtenConfigurationChecksClean()
{
    QFETCH(PoolTarget, target);
    QFETCH(QString, password);
    // Encrypts for real, so the cipher in the text opens only with the public key that comes back
    // in the same result.
    const PasswordEncryption set = encryptWithPrivateKey(
        keySetValue(QStringLiteral("keyset-512-a.txt"), QStringLiteral("privateKey")), password);
    QCOMPARE(set.outcome, PasswordEncryption::Outcome::Encrypted);
    // From here on only the text is used, as if it had been pasted into the page.
    const QString text = poolConfiguration(target, set.publicKey, set.encryptedPassword);
    const ConfigFindings findings = checkConfiguration(text, detectConfigFormat(text));
    QVERIFY2(findings.verdict == ConfigVerdict::Decrypts, qPrintable(findings.reason + text));
    // Compared as UTF-8 bytes, the form in which the password was encrypted.
    QCOMPARE(findings.decrypted, password.toUtf8());
    QCOMPARE(findings.traps, QList<ConfigTrap>());
    QCOMPARE(findingLines(findings, password).value(0), QStringLiteral("可以解密"));
    if (!password.isEmpty()) // an empty field means nothing was typed to compare with
        QCOMPARE(findingLines(findings, password).value(1), QStringLiteral("与所填密码一致"));
    // One more character is always a different password, for the empty one too, where "x" is
    // compared with nothing.
    QCOMPARE(findingLines(findings, password + QLatin1Char('x')).value(1),
             QStringLiteral("与所填密码不一致"));
}

void TestConfigCheck::fixtureFindings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<ConfigFormat>("format");
    QTest::addColumn<ConfigVerdict>("verdict");
    QTest::addColumn<QList<ConfigTrap>>("traps");
    // The real pool's answer to the same file, worked out here once for the whole table.
    QTest::addColumn<PoolDecision>("pool");
    using enum ConfigTrap;
    // The rows are kept in a list first because the pool's answers are needed before any of them
    // can be added to the table.
    struct Row
    {
        const char* file;
        ConfigFormat format;
        ConfigVerdict verdict;
        QList<ConfigTrap> traps;
    };
    QList<Row> rows;
    // The lambda lets each fixture be written as one short line with its expected verdict and
    // traps.
    const auto row = [&rows](const char* file, ConfigFormat format, ConfigVerdict verdict,
                             QList<ConfigTrap> traps) {
        rows.append({file, format, verdict, traps});
    };
    row("private-key-as-key.properties", ConfigFormat::Properties, ConfigVerdict::DoesNotDecrypt,
        {PrivateKeyAsKey});
    // A bare true in the connection properties still turns decryption on, so there is no trap to
    // report.
    row("unquoted-decrypt-switch.yml", ConfigFormat::Yaml, ConfigVerdict::Decrypts, {});
    // The starter expects one text under this name. Written as a map, its entries do not reach the
    // pool, so decryption stays off.
    row("connection-properties-map.yml", ConfigFormat::Yaml, ConfigVerdict::DecryptionOff,
        {ConnectionPropertiesAsMap});
    row("quoted-decrypt-switch.yml", ConfigFormat::Yaml, ConfigVerdict::Decrypts, {});
    row("filter-off.properties", ConfigFormat::Properties, ConfigVerdict::DecryptionOff,
        {FilterOff});
    // No key is given, and the cipher was made with another key than the pool's default, so the
    // default cannot open it.
    row("default-key.properties", ConfigFormat::Properties, ConfigVerdict::DoesNotDecrypt,
        {DefaultKey});
    // Two traps together: the key file is not used, which leaves the pool with its default key.
    row("key-file.xml", ConfigFormat::SpringXml, ConfigVerdict::DoesNotDecrypt,
        {DefaultKey, KeyFileIgnored});
    row("decrypt-switch-off.xml", ConfigFormat::TomcatXml, ConfigVerdict::DecryptionOff,
        {DecryptSwitchOff});
    row("props-block.xml", ConfigFormat::SpringXml, ConfigVerdict::Decrypts, {});
    // The values come from outside the file, so the check can neither confirm nor deny.
    row("placeholder.yml", ConfigFormat::Yaml, ConfigVerdict::Placeholder, {});
    // A well-formed key that simply does not belong to the cipher; no trap describes that.
    row("other-key.properties", ConfigFormat::Properties, ConfigVerdict::DoesNotDecrypt, {});
    row("continued-lines.properties", ConfigFormat::Properties, ConfigVerdict::Decrypts, {});

    // What the real pool does with each, set up as its kind of application sets it up.
    QList<PoolCase> cases;
    // One case per row in the same order, since the answers are matched by position below.
    for (const Row& each : rows) {
        QFile file(fixture(QStringLiteral("check/") + QLatin1String(each.file)));
        // A file that cannot be opened gives an empty text here; the test function then fails on
        // it with the reader's own error.
        const QString text =
            file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        // YAML and the two XML formats name their kind of application by themselves. A properties
        // file may belong to Spring Boot or to the pool, and the spring.datasource. prefix tells
        // which.
        const char* poolFormat = each.format == ConfigFormat::Yaml        ? "boot-yaml"
                                 : each.format == ConfigFormat::SpringXml ? "spring-xml"
                                 : each.format == ConfigFormat::TomcatXml ? "tomcat"
                                 : text.contains(QLatin1String("spring.datasource."))
                                     ? "boot-properties"
                                     : "druid-properties";
        cases.append({poolFormat, text});
    }
    // Takes the first of the pair of lists, the Spring Boot 2.7 answers.
    const QList<PoolDecision> pool = realPoolDecisions(cases).first;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QTest::newRow(rows[i].file) << QString::fromLatin1(rows[i].file) << rows[i].format
                                    << rows[i].verdict << rows[i].traps << pool[i];
    }
}

void TestConfigCheck::fixtureFindings()
{
    QFETCH(QString, file);
    QFETCH(ConfigFormat, format);
    QFETCH(ConfigVerdict, verdict);
    QFETCH(QList<ConfigTrap>, traps);
    QFETCH(PoolDecision, pool);
    // Beside the check's verdict, the real pool's: a placeholder, filled in elsewhere, is the
    // one thing it cannot judge.
    if (verdict != ConfigVerdict::Placeholder)
        QVERIFY2((verdict == ConfigVerdict::Decrypts) == pool.decrypts(),
                 qPrintable(describe(pool)));
    // Goes through the application's own file reader, whereas the table read the same file
    // directly for the pool.
    const ConfigFileText read = readConfigFile(fixture(QStringLiteral("check/") + file));
    QVERIFY2(read.ok, qPrintable(read.error));
    // Told apart by the text alone, as when it is pasted.
    QCOMPARE(detectConfigFormat(read.text), format);
    const ConfigFindings findings = checkConfiguration(read.text, format);
    QVERIFY2(findings.verdict == verdict, qPrintable(findings.reason));
    // The order of the traps is compared too, so key-file.xml must give DefaultKey before
    // KeyFileIgnored.
    QCOMPARE(findings.traps, traps);
    // A password may be handed out only with the verdict that it decrypts; with any other the
    // field must be empty.
    if (verdict == ConfigVerdict::Decrypts)
        QCOMPARE(findings.decrypted, QByteArray("Kestrune-check-1"));
    else
        QVERIFY(findings.decrypted.isEmpty());
    // Both verdicts tell the user that something is wrong, so they must say what. A placeholder
    // needs no reason.
    if (verdict == ConfigVerdict::DoesNotDecrypt || verdict == ConfigVerdict::DecryptionOff)
        QVERIFY(!findings.reason.isEmpty());
}

// A reader can trust the verdict's words: no other line says them.
void TestConfigCheck::verdictWordsOnlyInTheVerdict()
{
    // The phrases to be kept apart. A new ConfigVerdict has to be added here as well, or its words
    // go unchecked.
    const QStringList verdicts{
        verdictText(ConfigVerdict::Decrypts), verdictText(ConfigVerdict::DoesNotDecrypt),
        verdictText(ConfigVerdict::DecryptionOff), verdictText(ConfigVerdict::Placeholder),
        verdictText(ConfigVerdict::KeyOutOfSight)};
    // Collects the lines in which none of the phrases may occur.
    QStringList others;
    for (const SettingSource source :
         {SettingSource::ConfigFile, SettingSource::Configuration, SettingSource::JvmOption,
          SettingSource::KeyApart, SettingSource::PoolDefault})
        others.append(schemeNote(source));
    // Some trap texts quote the configuration. With these two fields filled, the quoting wording
    // is checked beside the plain one.
    ConfigFindings quoting;
    quoting.decryptSwitch = QStringLiteral("on");
    quoting.unboundConnectionKey = QStringLiteral("connection-properties.config.decrypt");
    // Each trap is asked for twice, once with empty findings and once with filled ones.
    for (const ConfigTrap trap :
         {ConfigTrap::PrivateKeyAsKey, ConfigTrap::ConnectionPropertiesAsMap,
          ConfigTrap::DecryptSwitchOff, ConfigTrap::FilterOff, ConfigTrap::DefaultKey,
          ConfigTrap::KeyFileIgnored}) {
        others.append(trapText(trap, ConfigFindings()));
        others.append(trapText(trap, quoting));
    }
    // The pattern *.*ml takes .yml and .xml files together. A fixture added to the folder is
    // picked up without a change here.
    const QDir fixtures(fixture(QStringLiteral("check")));
    for (const QString& file :
         fixtures.entryList({QStringLiteral("*.*ml"), QStringLiteral("*.properties")})) {
        const ConfigFileText read = readConfigFile(fixtures.filePath(file));
        const ConfigFindings findings =
            checkConfiguration(read.text, detectConfigFormat(read.text));
        // Something is given as the typed password, so the line that compares it is among those
        // checked where the text decrypts.
        const QStringList lines = findingLines(findings, QStringLiteral("x"));
        // The headline must begin with its own verdict's words.
        QVERIFY(lines.first().startsWith(verdictText(findings.verdict)));
        // Cuts the headline to the length of its verdict and counts it in the list: exactly one
        // match means that no two verdicts share their words.
        QCOMPARE(verdicts.count(lines.first().left(verdictText(findings.verdict).size())), 1);
        others += lines.mid(1);
        // The reason also stands inside the headline, where the lines after the first would not
        // cover it, so it is checked on its own.
        others.append(findings.reason);
    }
    for (const QString& line : others) {
        for (const QString& verdict : verdicts)
            QVERIFY2(!line.contains(verdict), qPrintable(line));
    }
}

void TestConfigCheck::expectedPasswordIsCompared()
{
    const ConfigFileText read = readConfigFile(fixture(QStringLiteral("check/props-block.xml")));
    const ConfigFindings findings = checkConfiguration(read.text, ConfigFormat::SpringXml);
    // The second line carries the comparison, directly under the verdict.
    QCOMPARE(findingLines(findings, QStringLiteral("Kestrune-check-1")).value(1),
             QStringLiteral("与所填密码一致"));
    QCOMPARE(findingLines(findings, QStringLiteral("Kestrune-check-2")).value(1),
             QStringLiteral("与所填密码不一致"));
    // Nothing typed, nothing compared.
    QVERIFY(!findingLines(findings, QString())
                 .join(QLatin1Char('\n'))
                 .contains(QStringLiteral("与所填密码")));
}

void TestConfigCheck::encryptionMatchesThePoolByteForByte_data()
{
    QTest::addColumn<QString>("privateKey");
    // Keys the double made, and keys made with OpenSSL.
    for (const char* file : {"keyset-512-a.txt", "keyset-512-b.txt", "keyset-8192.txt"}) {
        QTest::newRow(file) << keySetValue(QString::fromLatin1(file), QStringLiteral("privateKey"));
    }
    // These keys come from files that hold nothing but the key.
    for (const char* file : {"check/openssl-1024.key", "check/openssl-2048.key"}) {
        QFile key(fixture(QString::fromLatin1(file)));
        QVERIFY(key.open(QIODevice::ReadOnly));
        // Trimmed because the same text is passed to Java as an argument, where a line end would
        // be part of the key.
        QTest::newRow(file) << QString::fromLatin1(key.readAll()).trimmed();
    }
}

void TestConfigCheck::encryptionMatchesThePoolByteForByte()
{
    QFETCH(QString, privateKey);
    QVERIFY(!privateKey.isEmpty());
    // Covers ASCII, non-ASCII, control characters with markup, and both ends of the range. The
    // last has 53 bytes, the most a 512-bit key takes: 64 bytes less the 11 that PKCS #1 padding
    // needs.
    const QStringList passwords{QStringLiteral("123456"), QStringLiteral("密码测试"),
                                QStringLiteral("a\tb\nc\"d'e<f>&;="), QString(),
                                QString(53, QLatin1Char('x'))};
    QString error;
    const QStringList java = runDoubleEncrypt(privateKey, passwords, &error);
    // A shorter list means that the Java run failed, so its error output is shown.
    QVERIFY2(java.size() == passwords.size(), qPrintable(error));
    for (qsizetype i = 0; i < passwords.size(); ++i) {
        const PasswordEncryption result = encryptWithPrivateKey(privateKey, passwords[i]);
        QCOMPARE(result.outcome, PasswordEncryption::Outcome::Encrypted);
        // Equal text can be demanded because PKCS #1 v1.5 padding for a private-key operation is
        // made of fixed bytes. The same key and password give the same cipher each time.
        QCOMPARE(result.encryptedPassword, java[i]);

        // What the pool makes of it with the public key given out alongside.
        const QString text = poolConfiguration(PoolTarget::DruidProperties, result.publicKey,
                                               result.encryptedPassword);
        // Closes the circle: the new cipher and its public key are written into a configuration
        // and opened again by the check.
        const ConfigFindings findings = checkConfiguration(text, ConfigFormat::Properties);
        QCOMPARE(findings.verdict, ConfigVerdict::Decrypts);
        QCOMPARE(findings.decrypted, passwords[i].toUtf8());
    }
}

void TestConfigCheck::passwordLimitGrowsWithTheKey_data()
{
    QTest::addColumn<QString>("privateKey");
    QTest::addColumn<int>("limit");
    // 512 bits are 64 bytes, and 64 - 11 bytes of padding leaves 53.
    QTest::newRow("512 bits") << keySetValue(QStringLiteral("keyset-512-a.txt"),
                                             QStringLiteral("privateKey"))
                              << 53;
    QFile key(fixture(QStringLiteral("check/openssl-1024.key")));
    QVERIFY(key.open(QIODevice::ReadOnly));
    // Likewise 128 - 11 = 117, so the limit has to be worked out from the key and not fixed.
    QTest::newRow("1024 bits") << QString::fromLatin1(key.readAll()) << 117;
}

void TestConfigCheck::passwordLimitGrowsWithTheKey()
{
    QFETCH(QString, privateKey);
    QFETCH(int, limit);
    // A password of exactly the limit is still accepted.
    QCOMPARE(encryptWithPrivateKey(privateKey, QString(limit, QLatin1Char('p'))).outcome,
             PasswordEncryption::Outcome::Encrypted);
    // Counted in UTF-8 bytes: one three-byte character tips it over.
    const PasswordEncryption over = encryptWithPrivateKey(
        privateKey, QString(limit - 2, QLatin1Char('p')) + QStringLiteral("密"));
    // For 512 bits the text is 51 letters and one character of three bytes: 52 characters but 54
    // bytes, one more than 53. A limit counted in characters would let it through.
    QCOMPARE(over.outcome, PasswordEncryption::Outcome::PasswordTooLong);
    QCOMPARE(over.limitBytes, limit);
    QVERIFY(over.encryptedPassword.isEmpty());
    // The user has to be told the number, since it depends on the key.
    QVERIFY2(encryptionStatusText(over).contains(QString::number(limit)),
             qPrintable(encryptionStatusText(over)));
}

void TestConfigCheck::unusablePrivateKeysAreRefused_data()
{
    QTest::addColumn<QString>("privateKey");
    QTest::addColumn<PasswordEncryption::Outcome>("outcome");
    const QString privateKey =
        keySetValue(QStringLiteral("keyset-512-a.txt"), QStringLiteral("privateKey"));
    using Outcome = PasswordEncryption::Outcome;
    // Sound Base64 and a sound key, but of the wrong kind; the two are easily swapped when
    // pasting.
    QTest::newRow("public key") << keySetValue(QStringLiteral("keyset-512-a.txt"),
                                               QStringLiteral("publicKey"))
                                << Outcome::PrivateKeyMalformed;
    // Eight characters are two whole Base64 groups, so the rest still decodes and it is the key
    // structure that ends too soon.
    QTest::newRow("cut short") << privateKey.left(privateKey.size() - 8)
                               << Outcome::PrivateKeyMalformed;
    // The label of the key file copied along with the key: the colon is not a Base64 character.
    QTest::newRow("not Base64") << QStringLiteral("privateKey:") + privateKey
                                << Outcome::PrivateKeyMalformed;
    QFile small(fixture(QStringLiteral("check/openssl-384.key")));
    QVERIFY(small.open(QIODevice::ReadOnly));
    // This one can be read but is too small to be used, so it has an outcome of its own.
    QTest::newRow("384 bits") << QString::fromLatin1(small.readAll()) << Outcome::KeyRejected;
}

void TestConfigCheck::unusablePrivateKeysAreRefused()
{
    QFETCH(QString, privateKey);
    QFETCH(PasswordEncryption::Outcome, outcome);
    const PasswordEncryption result = encryptWithPrivateKey(privateKey, QStringLiteral("123456"));
    QCOMPARE(result.outcome, outcome);
    // Nothing half made is handed out, neither a cipher nor a public key that could be copied by
    // mistake.
    QVERIFY(result.encryptedPassword.isEmpty());
    QVERIFY(result.publicKey.isEmpty());
}

void TestConfigCheck::largeFilesAreRefused()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("application.properties"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One long comment line of exactly ConfigFileLimit bytes. The limit itself is still allowed.
    file.write(QByteArray(ConfigFileLimit, '#'));
    file.close();
    QVERIFY(readConfigFile(path).ok);
    QVERIFY(file.open(QIODevice::Append));
    // A single byte more takes the file over the limit.
    file.write("\n");
    file.close();
    const ConfigFileText tooLarge = readConfigFile(path);
    QVERIFY(!tooLarge.ok);
    // The text is refused as a whole and not cut off, since a cut configuration could be judged
    // wrongly.
    QVERIFY(tooLarge.text.isEmpty());
    QVERIFY(tooLarge.error.contains(QStringLiteral("1 MiB")));
    // The kind of problem is given beside the wording, so a caller need not look into the message.
    QCOMPARE(tooLarge.problem, ConfigFileProblem::TooLarge);
}

void TestConfigCheck::yamlScalarsTypedAsSnakeYamlTypesThem_data()
{
    // No expected types here: the test asks Spring Boot for each one, so a scalar can be added
    // without knowing the answer.
    QTest::addColumn<QStringList>("scalars");
    // Rows by kind; each scalar is read as the value of a key of its own, with the JVM.
    QTest::newRow("Booleans and near misses")
        << QStringList{"y",   "Y",    "n",    "N",    "yes",  "Yes",   "YES",  "yEs",   "no", "No",
                       "NO",  "true", "True", "TRUE", "tRue", "false", "on",   "On",    "ON", "oN",
                       "off", "Off",  "OFF",  "t",    "f",    "ok",    "yes!", "truee", "nO", "0n"};
    // YAML 1.1 has octal numbers with a leading 0, base 60 with colons and underscores between
    // digits. Beside them stand forms that look alike and break one of those rules, such as 09,
    // 0b2 and 0xG.
    QTest::newRow("integers") << QStringList{
        "0",   "1",         "-1",   "+12",   "1_000", "_1", "1_",    "017",  "09",
        "0_7", "0o7",       "0b1",  "0b_1",  "0b2",   "0b", "0x1F",  "0x_1", "0x",
        "0xG", "190:20:30", "1:60", "1:5_9", "-0",    "00", "12:30", "0:30", "1__2"};
    // Exponents with and without a sign or a point, infinities and not-a-number in several
    // spellings, and near misses such as 1.2.3.
    QTest::newRow("floats") << QStringList{"1.0",  "1.",      ".5",    "1e3",   "1E-3",   "1.0e+3",
                                           "-1.5", "1_0.0_1", "+.inf", "-.Inf", ".INF",   ".inf.",
                                           ".nan", ".NaN",    "NaN",   "-.nan", "1:30.5", "1.2.3",
                                           "e3",   "1e",      "."};
    QTest::newRow("null") << QStringList{"~", "null", "Null", "NULL", "nUll", "nil", "None"};
    // Dates in short and long form, with and without a time. Whether they stay text is for Spring
    // Boot's loader to say, and it need not agree with plain SnakeYAML.
    QTest::newRow("dates") << QStringList{"2001-12-14",
                                          "2001-12-14t21:59:43.10-05:00",
                                          "2001-12-14 21:59:43.10 -5",
                                          "2001-1-1",
                                          "2001-1-1 1:00:00",
                                          "20011214",
                                          "2001-12-14x"};
    // Signs that mean something elsewhere in YAML, but not alone or at this place.
    QTest::newRow("text") << QStringList{"abc", "=", "+", "1 2", "0.1.2 x", "a'q'", "-a", "<"};
}

// A bare scalar is text for the pool exactly when Spring Boot's YAML loader makes a String of it.
void TestConfigCheck::yamlScalarsTypedAsSnakeYamlTypesThem()
{
    QFETCH(QStringList, scalars);
    QString text;
    // Keys k0, k1 and so on, one for each scalar, so an entry can be traced back to its source.
    for (qsizetype i = 0; i < scalars.size(); ++i)
        text += QStringLiteral("k%1: %2\n").arg(i).arg(scalars[i]);
    const SpringRead spring = readWithSpring(SpringBoot::Boot2, {text.toUtf8()}).value(0);
    QVERIFY2(spring.outcome == SpringRead::Outcome::Read, qPrintable(spring.described()));
    // Looked up by key, so the comparison does not depend on the order in which Spring Boot lists
    // its settings.
    QMap<QString, SpringSetting> settings;
    for (const SpringSetting& setting : spring.documents.value(0))
        settings.insert(setting.key, setting);
    QString error;
    const std::optional<SettingEntries> ours = yamlEntries(text, &error);
    QVERIFY2(ours, qPrintable(error));
    // No scalar may be dropped, whatever its type; a null counts as an entry too.
    QCOMPARE(ours->size(), scalars.size());
    for (const SettingEntry& entry : *ours) {
        const SpringSetting setting = settings.value(entry.key);
        const bool javaText = setting.type == QLatin1String("String");
        // The number after the k is the index: k12 is scalars[12], as it was written.
        const QString scalar = scalars[entry.key.mid(1).toInt()];
        QVERIFY2(entry.isText == javaText,
                 qPrintable(scalar + (javaText ? QStringLiteral(" is text in Spring Boot")
                                               : QStringLiteral(" is a ") + setting.type +
                                                     QStringLiteral(" in Spring Boot"))));
        // The value is compared for text only. For the other types it is enough that both sides
        // agree it is not text.
        if (entry.isText)
            QCOMPARE(entry.value, setting.value);
    }
}

void TestConfigCheck::yamlFlattenedAsSnakeYamlReadsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("nested maps") << QStringLiteral(
        "spring:\n  datasource:\n    druid:\n      password: 'x'\n      filters: stat\n");
    // Gives a.b.c = d and a.e = f.
    QTest::newRow("flow map") << QStringLiteral("a: {b: {c: d}, e: \"f\"}\n");
    // The map's own password wins over the merged one, and user comes from the merge.
    QTest::newRow("merge") << QStringLiteral(
        "base: &b {user: u, password: p}\nds:\n  <<: *b\n  password: own\n");
    // The same with the merge after the own key: its place in the map must not matter.
    QTest::newRow("merge last in the map")
        << QStringLiteral("base: &b {user: u, password: p}\nds:\n  password: own\n  <<: *b\n");
    // Both lists' maps have a k; c.k is "one", from the map named first.
    QTest::newRow("merge of a list: the first wins")
        << QStringLiteral("a: &a {k: one, x: a}\nb: &b {k: two, y: b}\nc:\n  <<: [*a, *b]\n");
    // Two merge keys in one map are not a duplicate, and c gets both a and b.
    QTest::newRow("two merges") << QStringLiteral("c:\n  <<: {a: x}\n  <<: {b: y}\n");
    // Merges reach through: c has k, m and n.
    QTest::newRow("merge inside a merged map")
        << QStringLiteral("a: &a {k: 1}\nb: &b {<<: *a, m: 2}\nc:\n  <<: *b\n  n: 3\n");
    // A scalar and a whole map used again under other names, so n.x exists as well as m.x.
    QTest::newRow("aliased scalars and maps")
        << QStringLiteral("v: &v value\nw: *v\nm: &m {x: y}\nn: *m\n");
    // The first block keeps its line ends, the second folds its lines into "three four" with no
    // line end.
    QTest::newRow("block scalars")
        << QStringLiteral("a: |\n  one\n  two\nb: >-\n  three\n  four\n");
    // A tag overrides the type the scalar would have by its look: !!str 123 is text, and a quoted
    // "7" tagged !!int is a number.
    QTest::newRow("tags") << QStringLiteral(
        "a: !!str 123\nb: ! 456\nc: !!int \"7\"\nd: !!bool yes\ne: ! \"789\"\n"
        "f: ! abc\n");
    // A double-quoted text knows escapes, a single-quoted one only the doubled quote: it''s is
    // it's.
    QTest::newRow("escapes") << QStringLiteral("a: \"\\t\\u00e9\\x41\\N\"\nb: 'it''s'\n");
    // A carriage return alone also ends a line in YAML.
    QTest::newRow("CR line ends") << QStringLiteral("a:\r  b: c\r  d: 'e'\r");
    QTest::newRow("CRLF line ends") << QStringLiteral("a:\r\n  b: c\r\n");
    QTest::newRow("non-ASCII") << QStringLiteral("密码: 值é😀\n");
    // A dotted key stays one name, and a key in brackets has to be joined to its parents as Spring
    // Boot does it.
    QTest::newRow("keys with dots and brackets") << QStringLiteral("a.b: 1\n\"[c.d]\": x\n");
}

// The settings come out as Spring Boot reads them: the same names, the same text.
void TestConfigCheck::yamlFlattenedAsSnakeYamlReadsIt()
{
    QFETCH(QString, text);
    const SpringRead spring = readWithSpring(SpringBoot::Boot2, {text.toUtf8()}).value(0);
    QVERIFY2(spring.outcome == SpringRead::Outcome::Read, qPrintable(spring.described()));
    QString error;
    const std::optional<SettingEntries> ours = yamlEntries(text, &error);
    // The text must be readable for both sides before the difference between them means anything.
    QVERIFY2(ours, qPrintable(error));
    const YamlDifference difference = compareWithSpring(ours, error, spring);
    // The detail names the setting on which the two readings part.
    QVERIFY2(difference.kind == YamlDifference::Kind::None, qPrintable(difference.detail));
}

void TestConfigCheck::yamlDuplicateKeysRefusedAsSpringBootRefusesThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key"); // named in the line; empty when the text is fine
    // The two are not neighbours, so comparing each key with the one before it would not find
    // this.
    QTest::newRow("password twice")
        << QStringLiteral("spring:\n  datasource:\n    druid:\n      password: a\n      url: u\n"
                          "      password: b\n")
        << QStringLiteral("spring.datasource.druid.password");
    QTest::newRow("top level") << QStringLiteral("a: 1\na: 2\n") << QStringLiteral("a");
    QTest::newRow("quoted and bare") << QStringLiteral("a: 1\n'a': 2\n") << QStringLiteral("a");
    // Both spellings are the Boolean true, so the map has one key twice. The line names the second
    // as it is written.
    QTest::newRow("one Boolean written twice")
        << QStringLiteral("true: 1\nyes: 2\n") << QStringLiteral("yes");
    // 0x1 is 1 in hexadecimal: keys are compared by value, not by spelling.
    QTest::newRow("one number written twice")
        << QStringLiteral("1: a\n0x1: b\n") << QStringLiteral("0x1");
    QTest::newRow("in a flow map") << QStringLiteral("m: {k: 1, k: 2}\n") << QStringLiteral("m.k");
    // The name given carries the item's index, so the right entry of a long list can be found.
    QTest::newRow("in a list item")
        << QStringLiteral("l:\n  - a: 1\n    a: 2\n") << QStringLiteral("l[0].a");
    // The opposite case: text '1' and number 1 look alike but are two keys.
    QTest::newRow("string and number") << QStringLiteral("'1': a\n1: b\n") << QString();
    QTest::newRow("case differs") << QStringLiteral("a: 1\nA: 2\n") << QString();
    // An own key beside the same key from a merge is an override, not a duplicate.
    QTest::newRow("merged and own")
        << QStringLiteral("b: &b {a: 1}\nc:\n  <<: *b\n  a: 2\n") << QString();
    QTest::newRow("two merges") << QStringLiteral("c:\n  <<: {a: 1}\n  <<: {b: 1}\n") << QString();
    QTest::newRow("same key in two maps") << QStringLiteral("a: {k: 1}\nb: {k: 2}\n") << QString();
}

// Spring Boot's YAML loader refuses a key twice in a map, and the application does not start:
// the check says so, naming the key, instead of taking the last one.
void TestConfigCheck::yamlDuplicateKeysRefusedAsSpringBootRefusesThem()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    const SpringRead spring = readWithSpring(SpringBoot::Boot2, {text.toUtf8()}).value(0);
    // Without an answer from Java the next comparison would say nothing about the text.
    QVERIFY2(spring.outcome != SpringRead::Outcome::NoAnswer, qPrintable(spring.described()));
    // An empty key column means that Spring Boot must accept the text, so the table's claim is
    // itself checked.
    QCOMPARE(spring.outcome == SpringRead::Outcome::Refused, !key.isEmpty());
    if (!key.isEmpty())
        QVERIFY2(spring.refusal.contains(QLatin1String("found duplicate key")),
                 qPrintable(spring.refusal));

    const ConfigFindings findings = checkConfiguration(text, ConfigFormat::Yaml);
    if (key.isEmpty()) {
        // Such a text may still fail to decrypt, having no password at all, but not for a repeated
        // key.
        QVERIFY2(!findings.reason.contains(QStringLiteral("重复")), qPrintable(findings.reason));
        return;
    }
    QCOMPARE(findings.verdict, ConfigVerdict::DoesNotDecrypt);
    QVERIFY2(findings.reason.contains(QStringLiteral("重复")), qPrintable(findings.reason));
    // Asks for blanks on both sides, so that a short key such as "a" is not found inside some
    // other word.
    QVERIFY2(findings.reason.contains(QLatin1Char(' ') + key + QLatin1Char(' ')),
             qPrintable(findings.reason));
    const QStringList lines = findingLines(findings, QString());
    // Said once among all the lines, not in the headline and again below it.
    QCOMPARE(lines.filter(QStringLiteral("重复")).size(), 1);
}

void TestConfigCheck::yamlSpringBoot3DifferencesAreSpringBoot3s_data()
{
    QTest::addColumn<QString>("text");
    // The number of settings the reader reports as read otherwise by Spring Boot 3.
    QTest::addColumn<int>("differences");
    QTest::newRow("empty map") << QStringLiteral("a: {}\nb: 1\n") << 1;
    QTest::newRow("empty list") << QStringLiteral("a: []\nb: 1\n") << 1;
    // The two empty items count, the third is read alike by both.
    QTest::newRow("empty map and list in a list") << QStringLiteral("a: [{}, [], x]\n") << 2;
    QTest::newRow("empty root map") << QStringLiteral("{}\n") << 1;
    QTest::newRow("empty root list") << QStringLiteral("[]\n") << 1;
    // The empty map takes the place of a value given before under the same name, which is still
    // one difference.
    QTest::newRow("empty map over an earlier value") << QStringLiteral("a.b: x\na: {b: {}}\n") << 1;
    QTest::newRow("empty list over an empty map") << QStringLiteral("a.b: {}\na: {b: []}\n") << 1;
    // The later text replaces the empty map, so nothing empty is left to differ over.
    QTest::newRow("value over an empty map") << QStringLiteral("a.b: {}\na: {b: x}\n") << 0;
    // The first use of the map builds it from its merge; the second takes it empty, whole.
    QTest::newRow("map emptied by its merge, used again")
        << QStringLiteral("e: &e {}\nl: [&m {<<: *e}, *m]\n") << 2;
    // One for each document that has something empty; the documents are counted together.
    QTest::newRow("several documents") << QStringLiteral("a: []\n---\na: {}\n---\nb: {}\n") << 3;
    QTest::newRow("nothing empty") << QStringLiteral("a: [x]\nb: {c: 1}\n") << 0;
}

// The reader follows Spring Boot 2.7; what it says of Spring Boot 3 for each setting it reads
// is Spring Boot 3's own reading.
void TestConfigCheck::yamlSpringBoot3DifferencesAreSpringBoot3s()
{
    QFETCH(QString, text);
    QFETCH(int, differences);
    // Both versions read the same text: the first answers for our reading as it is, the second for
    // that reading with the reported differences applied.
    const QList<SpringRead> boot2 = readWithSpring(SpringBoot::Boot2, {text.toUtf8()});
    const QList<SpringRead> boot3 = readWithSpring(SpringBoot::Boot3, {text.toUtf8()});
    QString error;
    YamlBootDifferences found;
    // Fills `found` with one record per difference: the index of the entry, a note, and Spring
    // Boot 3's own entry if it has one.
    std::optional<SettingEntries> ours = yamlEntries(text, &error, nullptr, &found);
    QVERIFY2(ours, qPrintable(error));
    // Must hold before the entries are changed below, as the differences are stated against this
    // reading.
    const YamlDifference againstBoot2 = compareWithSpring(ours, error, boot2.value(0));
    QVERIFY2(againstBoot2.kind == YamlDifference::Kind::None, qPrintable(againstBoot2.detail));
    QCOMPARE(found.size(), differences);
    // Goes backwards because removing an entry moves those behind it. With differences at 1 and 3,
    // taking out 3 first leaves 1 where it was; the other way round, 3 would point at the wrong
    // entry.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        QVERIFY(!it->note.isEmpty());
        // Spring Boot 3 either reads the setting with another value, which replaces ours, or has
        // no such setting at all.
        if (it->boot3)
            (*ours)[it->entry] = *it->boot3;
        else
            ours->removeAt(it->entry);
    }
    // What is left after the changes must be exactly Spring Boot 3's reading, so a missed or
    // invented difference fails here.
    const YamlDifference againstBoot3 = compareWithSpring(ours, error, boot3.value(0));
    QVERIFY2(againstBoot3.kind == YamlDifference::Kind::None, qPrintable(againstBoot3.detail));
}

void TestConfigCheck::readingIsBounded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ConfigFormat>("format");
    QTest::addColumn<QString>("reason"); // part of the line the check gives
    // A file that cannot be read gives an empty text, which the test function refuses.
    const auto regression = [](const char* name) {
        QFile file(
            fixture(QStringLiteral("fuzz-regressions/check-text/") + QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The outer map is the first level, so there is one bracket fewer than the depth: nested(3) is
    // "a: [[x]]".
    const auto nested = [](int depth) {
        return QStringLiteral("a: ") + QString(depth - 1, QLatin1Char('[')) + QStringLiteral("x") +
               QString(depth - 1, QLatin1Char(']')) + QLatin1Char('\n');
    };
    using enum ConfigFormat;
    QTest::newRow("two keystrokes")
        << regression("comma-colon.yml") << Yaml << QStringLiteral("读不懂这份配置");
    QTest::newRow("document marker, comma")
        << regression("marker-then-comma.yml") << Yaml << QStringLiteral("读不懂这份配置");
    QTest::newRow("billion laughs") << regression("billion-laughs.yml") << Yaml
                                    << QStringLiteral("别名展开过多，无法检查；Spring Boot");
    // The same expansion reached through a merge, which must not get round the count of aliases.
    QTest::newRow("billion laughs in a merge")
        << regression("billion-laughs.yml") + QStringLiteral("j:\n  <<: {k: *i}\n") << Yaml
        << QStringLiteral("别名展开过多");
    QTest::newRow("deep flow nest")
        << regression("deep-flow-yaml.yml") << Yaml << QStringLiteral("嵌套超过 50 层");
    // One level over the limit, and the next row is right at it.
    QTest::newRow("51 levels") << nested(YamlNestingLimit + 1) << Yaml
                               << QStringLiteral("嵌套超过 50 层");
    // Read to the end and then found wanting for another reason, which shows that the limit itself
    // is allowed.
    QTest::newRow("50 levels") << nested(YamlNestingLimit) << Yaml
                               << QStringLiteral("没有找到加密后的密码");
    QTest::newRow("deep block nest") << [] {
        QString text;
        // Sixty keys, each two blanks further in than the one before, so depth by indentation is
        // bounded as well as depth by brackets.
        for (int i = 0; i < 60; ++i)
            text += QString(2 * i, QLatin1Char(' ')) + QStringLiteral("k:\n");
        return text;
    }() << Yaml << QStringLiteral("嵌套超过 50 层");
    // The list contains itself; following the alias would never end.
    QTest::newRow("alias inside its own node")
        << QStringLiteral("a: &a [1, *a]\n") << Yaml << QStringLiteral("展开没有尽头");
    QTest::newRow("alias without its anchor")
        << QStringLiteral("a: *nowhere\n") << Yaml << QStringLiteral("没有对应的锚点");
    // Anchors hold within one document only, so x is unknown after the marker.
    QTest::newRow("anchor of another document")
        << QStringLiteral("a: &x 1\n---\nb: *x\n") << Yaml << QStringLiteral("没有对应的锚点");
    QTest::newRow("merge of a scalar")
        << QStringLiteral("a:\n  <<: 1\n") << Yaml << QStringLiteral("合并的只能是映射");
    // A long key above many entries: each entry's name repeats it.
    QTest::newRow("repeated long key")
        << QStringLiteral("? ") + QString(512 * 1024, QLatin1Char('k')) + QStringLiteral("\n:\n") +
               [] {
                   // One hundred entries under a key of 512 * 1024 characters: written out in
                   // full, the names alone come to about 52 million characters, from a text of
                   // roughly half a million.
                   QString items;
                   for (int i = 0; i < 100; ++i)
                       items += QStringLiteral("  e%1: v\n").arg(i);
                   return items;
               }()
        << Yaml << QStringLiteral("展开后的设置过多过长");
    // YamlNodeLimit zeros and one more, besides the map and the list that hold them.
    QTest::newRow("many nodes") << QStringLiteral("a: [") +
                                       QStringLiteral("0,").repeated(YamlNodeLimit) +
                                       QStringLiteral("0]\n")
                                << Yaml << QStringLiteral("节点超过");
    // Each line is a key with no value. All have the same name, so the count is of entries read
    // and not of different names.
    QTest::newRow("many properties") << QStringLiteral("a\n").repeated(SettingCountLimit + 1)
                                     << Properties << QStringLiteral("设置超过 100000 条");
    // Exactly at the limit: everything is read, and the complaint is then the missing password.
    QTest::newRow("just few enough properties")
        << QStringLiteral("a\n").repeated(SettingCountLimit) << Properties
        << QStringLiteral("没有找到加密后的密码");
    QTest::newRow("many YAML settings")
        << QStringLiteral("l: [") + QStringLiteral("0,").repeated(SettingCountLimit) +
               QStringLiteral("0]\n")
        << Yaml << QStringLiteral("设置超过 100000 条");
    // A single YAML value, so the YAML reader sees few settings. The limit has to be kept again
    // when the value is split into connection properties.
    QTest::newRow("many connect properties in one YAML value")
        << QStringLiteral("spring:\n  datasource:\n    druid:\n      connect-properties: |\n") +
               QStringLiteral("        a=1\n").repeated(SettingCountLimit + 1)
        << Yaml << QStringLiteral("设置超过 100000 条");
    QTest::newRow("many bean properties")
        << QStringLiteral("<beans><bean class=\"com.alibaba.druid.pool.DruidDataSource\">") +
               QStringLiteral("<property name=\"a\" value=\"b\"/>")
                   .repeated(SettingCountLimit + 1) +
               QStringLiteral("</bean></beans>")
        << SpringXml << QStringLiteral("设置超过 100000 条");
    QTest::newRow("deep XML") << regression("deep-xml.xml") << SpringXml
                              << QStringLiteral("XML 嵌套超过 256 层");
    // Nested exactly to the limit and properly closed, so it gets as far as the search for the
    // bean.
    QTest::newRow("XML at the limit")
        << QStringLiteral("<a>").repeated(XmlNestingLimit) +
               QStringLiteral("</a>").repeated(XmlNestingLimit)
        << SpringXml << QStringLiteral("没有 DruidDataSource 的 <bean>");
    // The two elements around count towards the depth, so this goes over the limit inside the
    // bean. Nothing is closed, and still the depth is what gets reported.
    QTest::newRow("deep XML inside the bean")
        << QStringLiteral("<beans><bean class=\"com.alibaba.druid.pool.DruidDataSource\">") +
               QStringLiteral("<x>").repeated(XmlNestingLimit)
        << SpringXml << QStringLiteral("XML 嵌套超过 256 层");
}

// Texts that would keep a reader busy for long or take much memory get a line of their own.
void TestConfigCheck::readingIsBounded()
{
    QFETCH(QString, text);
    QFETCH(ConfigFormat, format);
    QFETCH(QString, reason);
    // Catches a fixture that could not be read, as an empty text would also fail to decrypt.
    QVERIFY(!text.isEmpty());
    const ConfigFindings findings = checkConfiguration(text, format);
    // Holds for the rows just inside a limit too, since none has a password. Only the reason tells
    // the rows apart.
    QCOMPARE(findings.verdict, ConfigVerdict::DoesNotDecrypt);
    // The failure message is cut, because a reason may repeat part of a very long text.
    QVERIFY2(findings.reason.contains(reason), qPrintable(findings.reason.left(300)));
}

void TestConfigCheck::defaultKeyDecryptsAsThePoolWould_data()
{
    QTest::addColumn<QString>("text");
    // Stands in for the pool's built-in key, so both outcomes can be tested with a cipher whose
    // private key is at hand.
    QTest::addColumn<QString>("defaultKey");
    QTest::addColumn<ConfigVerdict>("verdict");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QList<ConfigTrap>>("traps");
    QFile file(fixture(QStringLiteral("check/default-key.properties")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Decryption on and no key; its cipher is made with keyset-512-a's private key.
    const QString noKey = QString::fromLatin1(file.readAll());
    const QString keyA =
        keySetValue(QStringLiteral("keyset-512-a.txt"), QStringLiteral("publicKey"));
    // A second, unrelated pair: valid, but unable to open the fixture's cipher.
    const QString keyB =
        keySetValue(QStringLiteral("keyset-512-b.txt"), QStringLiteral("publicKey"));
    using enum ConfigTrap;
    // Decrypting does not make the warning go away: the trap is expected with a good verdict too.
    // The empty reason matches anything.
    QTest::newRow("the default key opens it")
        << noKey << keyA << ConfigVerdict::Decrypts << QString() << QList<ConfigTrap>{DefaultKey};
    QTest::newRow("the default key does not open it")
        << noKey << keyB << ConfigVerdict::DoesNotDecrypt
        << QStringLiteral("默认公钥，这把公钥打不开密码") << QList<ConfigTrap>{DefaultKey};
    // With the real default key in place, the outcome is that of any other key that does not fit.
    QTest::newRow("the pool's own default key")
        << noKey << QString::fromLatin1(PoolDefaultPublicKey) << ConfigVerdict::DoesNotDecrypt
        << QStringLiteral("默认公钥") << QList<ConfigTrap>{DefaultKey};
    // The dot does not match a line end, so only the password's own line is replaced. The reason
    // must still say that the default key was in play.
    QTest::newRow("not a cipher") << QString(noKey).replace(
                                         QRegularExpression(QStringLiteral("password=.*")),
                                         QStringLiteral("password=123456"))
                                  << keyA << ConfigVerdict::DoesNotDecrypt
                                  << QStringLiteral("默认公钥，密码不是有效的 Base64 密文")
                                  << QList<ConfigTrap>{DefaultKey};
    // With the switch off no key is used at all, so the default key is no trap here, although none
    // is given.
    QTest::newRow("decryption off: the pool decrypts nothing")
        << QString(noKey).replace(QStringLiteral("config.decrypt=true"),
                                  QStringLiteral("config.decrypt=false"))
        << keyA << ConfigVerdict::DecryptionOff << QStringLiteral("config.decrypt 是“false”")
        << QList<ConfigTrap>{DecryptSwitchOff};
    // Spring Boot binds the map's Boolean as the text "true": decryption is on, with the
    // default key.
    QTest::newRow("YAML Boolean switch in a map")
        << QStringLiteral("spring:\n  datasource:\n    druid:\n      filters: config\n"
                          "      password: x\n      connect-properties:\n"
                          "        config.decrypt: true\n")
        << keyA << ConfigVerdict::DoesNotDecrypt
        << QStringLiteral("默认公钥，密码不是有效的 Base64 密文") << QList<ConfigTrap>{DefaultKey};
    // keyA would open the cipher but is only the default. The key written in the configuration
    // must be the one tried, with no second attempt.
    QTest::newRow("a key of its own is used, not the default")
        << QString(noKey).replace(QStringLiteral("config.decrypt=true"),
                                  QStringLiteral("config.decrypt=true;config.decrypt.key=") + keyB)
        << keyA << ConfigVerdict::DoesNotDecrypt << QStringLiteral("这把公钥打不开密码")
        << QList<ConfigTrap>{};
}

// Decryption on and no key: the pool decrypts with its default public key, which every copy of
// the pool carries. The check says what the pool will do, and warns.
void TestConfigCheck::defaultKeyDecryptsAsThePoolWould()
{
    QFETCH(QString, text);
    QFETCH(QString, defaultKey);
    QFETCH(ConfigVerdict, verdict);
    QFETCH(QString, reason);
    QFETCH(QList<ConfigTrap>, traps);
    // The third argument replaces the default key for this call alone.
    const ConfigFindings findings = checkConfiguration(text, detectConfigFormat(text), defaultKey);
    QVERIFY2(findings.verdict == verdict, qPrintable(findings.reason));
    QVERIFY2(findings.reason.contains(reason), qPrintable(findings.reason));
    QCOMPARE(findings.traps, traps);
    const QStringList lines = findingLines(findings, QString());
    if (verdict == ConfigVerdict::Decrypts) {
        QCOMPARE(findings.decrypted, QByteArray("Kestrune-check-1"));
        // Which key opened it, when it is not the configuration's own.
        QCOMPARE(lines.first(), verdictText(ConfigVerdict::Decrypts) +
                                    (traps.contains(ConfigTrap::DefaultKey)
                                         ? QStringLiteral("：用连接池自带的默认公钥")
                                         : QString()));
    } else {
        // For the other verdicts the headline is the verdict, a full-width colon and the reason.
        QCOMPARE(lines.first(), verdictText(verdict) + QStringLiteral("：") + findings.reason);
    }
    if (traps.contains(ConfigTrap::DefaultKey)) {
        const QString trap = trapText(ConfigTrap::DefaultKey, findings);
        // The same text as trapText() gives must appear among the lines the page shows.
        QVERIFY(lines.contains(trap));
        // Why it matters, and what to do instead.
        QVERIFY2(trap.contains(QStringLiteral("等于明文")), qPrintable(trap));
        QVERIFY2(trap.contains(QStringLiteral("生成自己的密钥对")), qPrintable(trap));
    }
}

// The pool's published default key, the same in every version: the build's value is that key.
void TestConfigCheck::defaultKeyIsThePoolsPublishedKey()
{
    // The value is spelled out here a second time, so a slip in the build's constant cannot go
    // unnoticed.
    QCOMPARE(QString::fromLatin1(PoolDefaultPublicKey),
             QStringLiteral("MFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBAKHGwq7q2RmwuRgKxBypQHw0mYu4BQZ3eM"
                            "sTrdK8E6igRcxsobUC7uT0SoxIjl1WveWniCASejoQtn/BY6hVKWsCAwEAAQ=="));
    // Read with the strict Base64 setting, which shows that the constant is a usable key and not
    // only an equal text.
    const RsaKey key =
        rsaPublicKeyFromText(QString::fromLatin1(PoolDefaultPublicKey), Base64Reading::Canonical);
    QVERIFY(key);
    QCOMPARE(rsaKeyBits(key.get()), 512);
}

// The table below is SnakeYAML's own reading: each form is a Boolean there exactly when the
// table says so.
void TestConfigCheck::decryptSwitchFormsAreSnakeYamls()
{
    QString text;
    // The forms go in as they are, quotes included: the first line is "f0: true".
    for (qsizetype i = 0; i < decryptSwitchForms().size(); ++i)
        text += QStringLiteral("f%1: %2\n").arg(i).arg(QLatin1String(decryptSwitchForms()[i].form));
    const JavaConfigRead java = readConfigWithJava("yaml", text.toUtf8());
    QVERIFY2(java.read, qPrintable(java.complaint));
    // Each form must come back under a key of its own before the types are compared.
    QCOMPARE(java.settings.size(), decryptSwitchForms().size());
    for (qsizetype i = 0; i < decryptSwitchForms().size(); ++i) {
        const DecryptSwitchForm& form = decryptSwitchForms()[i];
        const QString type = java.settings.value(QStringLiteral("f%1").arg(i)).type;
        // A form that is no Boolean must be a String, so a number or a null would fail as well.
        QVERIFY2(type == (form.boolean ? QLatin1String("Boolean") : QLatin1String("String")),
                 qPrintable(QStringLiteral("%1 is a %2").arg(QLatin1String(form.form), type)));
    }
}

void TestConfigCheck::decryptSwitchInAYamlMap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PoolDecision>("boot2");
    QTest::addColumn<PoolDecision>("boot3");
    // All texts are collected first so that the pool is asked once for the whole table.
    QList<PoolCase> cases;
    for (const DecryptSwitchForm& form : decryptSwitchForms())
        cases.append({"boot-yaml", withDecryptSwitch(form.form)});
    // Two lists of answers, each in the order of the cases: the pool set up by Spring Boot 2.7 and
    // by Spring Boot 3.
    const auto [boot2, boot3] = realPoolDecisions(cases);
    for (qsizetype i = 0; i < cases.size(); ++i)
        QTest::newRow(decryptSwitchForms()[i].form) << cases[i].text << boot2[i] << boot3[i];
}

// Through the check the 检查 page runs: each form decrypts exactly when the real pool, set up by
// Spring Boot 2.7 and by Spring Boot 3 from the same text, decrypts.
void TestConfigCheck::decryptSwitchInAYamlMap()
{
    QFETCH(QString, text);
    QFETCH(PoolDecision, boot2);
    QFETCH(PoolDecision, boot3);
    // An error would count as not decrypting and could agree with the check by chance.
    QVERIFY2(boot2.error.isEmpty() && boot3.error.isEmpty(), qPrintable(boot2.error + boot3.error));
    // The check gives one verdict for both versions, which is right only as long as they agree.
    QCOMPARE(boot3.decrypts(), boot2.decrypts());
    const ConfigFindings findings =
        checkConfiguration(text, detectConfigFormat(text, QStringLiteral("application.yml")));
    QVERIFY2((findings.verdict == ConfigVerdict::Decrypts) == boot2.decrypts(),
             qPrintable(findingLines(findings, QString()).first() + QStringLiteral(" / pool: ") +
                        describe(boot2)));
    // With filter, key and cipher in order, a trap must be named exactly when the switch keeps the
    // pool from decrypting.
    QCOMPARE(findings.traps.isEmpty(), boot2.decrypts());
}

void TestConfigCheck::relaxedNamesOfConnectionProperties_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<PoolDecision>("boot2");
    QTest::addColumn<PoolDecision>("boot3");
    QList<std::pair<QString, QString>> rows; // name, text; the name ends in the file's suffix
    // The first call fills %1 and %2 together, and the later arg() fills %3, the lowest
    // placeholder left, though it stands first on its line.
    const QString properties = QStringLiteral("spring.datasource.druid.password=%1\n"
                                              "spring.datasource.druid.filters=stat,config\n"
                                              "%3=config.decrypt=true;config.decrypt.key=%2\n")
                                   .arg(CheckCipher, CheckPublicKey);
    // The same two steps, but here %3 is only the last part of the name, since the levels above
    // give the prefix.
    const QString yaml = QStringLiteral("spring:\n"
                                        "  datasource:\n"
                                        "    druid:\n"
                                        "      password: %1\n"
                                        "      filters: stat,config\n"
                                        "      %3: \"config.decrypt=true;config.decrypt.key=%2\"\n")
                             .arg(CheckCipher, CheckPublicKey);
    // Spring Boot drops dashes and underscores and ignores case when it binds a name from a
    // .properties or .yml file.
    for (const char* name :
         {"connection-properties", "connection_properties", "connectionProperties",
          "ConnectionProperties", "CONNECTION_PROPERTIES", "connectionproperties",
          "Connection-Properties"}) {
        // For properties the spelling under test follows the usual prefix, written out in full.
        rows.append(
            {QStringLiteral("properties: %1").arg(QLatin1String(name)),
             properties.arg(QStringLiteral("spring.datasource.druid.") + QLatin1String(name))});
        rows.append(
            {QStringLiteral("yml: %1").arg(QLatin1String(name)), yaml.arg(QLatin1String(name))});
    }
    // Here the whole name is in capitals, not only its last part.
    rows.append({QStringLiteral("properties: upper-case prefix"),
                 properties.arg(QStringLiteral("SPRING.DATASOURCE.DRUID.CONNECTION_PROPERTIES"))});
    // The two lines spell the map's name differently, and both have to end up in the same map.
    rows.append(
        {QStringLiteral("properties: connect_properties"),
         QStringLiteral("spring.datasource.druid.password=%1\n"
                        "spring.datasource.druid.filters=stat,config\n"
                        "spring.datasource.druid.connect_properties.[config.decrypt]=true\n"
                        "spring.datasource.druid.Connect_Properties.[config.decrypt.key]=%2\n")
             .arg(CheckCipher, CheckPublicKey)});
    // Camel case with the bracket directly behind it, without a dot.
    rows.append(
        {QStringLiteral("properties: connectProperties[...]"),
         QStringLiteral("spring.datasource.druid.password=%1\n"
                        "spring.datasource.druid.filters=stat,config\n"
                        "spring.datasource.druid.connectProperties[config.decrypt]=true\n"
                        "spring.datasource.druid.connectProperties[config.decrypt.key]=%2\n")
             .arg(CheckCipher, CheckPublicKey)});
    // A real YAML map whose keys are quoted for their brackets.
    rows.append({QStringLiteral("yml: connect_properties map"),
                 QStringLiteral("spring:\n"
                                "  datasource:\n"
                                "    druid:\n"
                                "      password: %1\n"
                                "      filters: stat,config\n"
                                "      CONNECT_PROPERTIES:\n"
                                "        \"[config.decrypt]\": \"true\"\n"
                                "        \"[config.decrypt.key]\": %2\n")
                     .arg(CheckCipher, CheckPublicKey)});
    QList<PoolCase> cases;
    // The first letters of the row's name choose how the application is set up, so a new row must
    // start with "yml" or "properties".
    for (const auto& [name, text] : rows)
        cases.append(
            {name.startsWith(QLatin1String("yml")) ? "boot-yaml" : "boot-properties", text});
    const auto [boot2, boot3] = realPoolDecisions(cases);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool yaml = rows[i].first.startsWith(QLatin1String("yml"));
        // The file name goes along because the check is told it, as it is when the page opens a
        // file.
        QTest::newRow(qPrintable(rows[i].first))
            << rows[i].second
            << (yaml ? QStringLiteral("application.yml") : QStringLiteral("application.properties"))
            << boot2[i] << boot3[i];
    }
}

// Found under any spelling Spring Boot binds: the switch and the key are read, so the check
// decrypts with nothing to fix, as the real pool does under Spring Boot 2.7 and 3.
void TestConfigCheck::relaxedNamesOfConnectionProperties()
{
    QFETCH(QString, text);
    QFETCH(QString, fileName);
    QFETCH(PoolDecision, boot2);
    QFETCH(PoolDecision, boot3);
    // The pool comes first: if it did not decrypt, the row would not be one that Spring Boot
    // binds.
    QVERIFY2(boot2.decrypts(), qPrintable(describe(boot2)));
    QVERIFY2(boot3.decrypts(), qPrintable(describe(boot3)));
    const ConfigFindings findings = checkConfiguration(text, detectConfigFormat(text, fileName));
    QVERIFY2(findings.verdict == ConfigVerdict::Decrypts, qPrintable(findings.reason));
    QCOMPARE(findings.decrypted, QByteArray("Kestrune-check-1"));
    // An unusual spelling alone is no reason for a warning.
    QCOMPARE(findings.traps, QList<ConfigTrap>());
}

void TestConfigCheck::headlineIsWhatThePoolDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ConfigFormat>("format");
    QTest::addColumn<PoolDecision>("boot2");
    QTest::addColumn<PoolDecision>("boot3");
    // True in several spellings, words that YAML may turn into a Boolean, a value with quotes of
    // its own, a number, and no switch at all. The same word can thus come out differently in YAML
    // and in a properties file.
    const QList<std::pair<const char*, std::optional<QString>>> values{
        {"true", QStringLiteral("true")}, {"TRUE", QStringLiteral("TRUE")},
        {"on", QStringLiteral("on")},     {"yes", QStringLiteral("yes")},
        {"y", QStringLiteral("y")},       {"\"true\"", QStringLiteral("\"true\"")},
        {"1", QStringLiteral("1")},       {"missing", std::nullopt},
    };
    QList<PoolCase> cases;
    // Names, formats and cases grow together, so one index serves all three.
    QStringList names;
    QList<ConfigFormat> formats;
    for (const SwitchSetting& setting : switchSettings()) {
        for (const auto& [name, value] : values) {
            // A missing value makes the text leave the switch out, which is not the same as an
            // empty one.
            cases.append({setting.poolFormat, setting.text(value)});
            names.append(
                QStringLiteral("%1: %2").arg(QLatin1String(setting.name), QLatin1String(name)));
            formats.append(setting.format);
        }
    }
    const auto [boot2, boot3] = realPoolDecisions(cases);
    for (qsizetype i = 0; i < cases.size(); ++i)
        QTest::newRow(qPrintable(names[i])) << cases[i].text << formats[i] << boot2[i] << boot3[i];
}

// The headline says 可以解密 exactly when the real pool, set up from the same text (by Spring
// Boot 2.7 and by 3 where Spring Boot reads it), decrypts and gets the password. Otherwise it
// says decryption is off and quotes the config.decrypt the pool got, or says there is none.
void TestConfigCheck::headlineIsWhatThePoolDoes()
{
    QFETCH(QString, text);
    QFETCH(ConfigFormat, format);
    QFETCH(PoolDecision, boot2);
    QFETCH(PoolDecision, boot3);
    QVERIFY2(boot2.error.isEmpty(), qPrintable(boot2.error));
    QVERIFY2(boot3.error.isEmpty(), qPrintable(boot3.error));
    QCOMPARE(boot3.decrypts(), boot2.decrypts());
    // Both versions must hand the pool the same text for config.decrypt, not only lead to the same
    // result.
    QCOMPARE(boot3.seen, boot2.seen);

    QCOMPARE(detectConfigFormat(text), format);
    QString error;
    const std::optional<PoolSettings> settings = readPoolSettings(text, format, &error);
    QVERIFY2(settings, qPrintable(error));
    // The pool reports a missing switch as "(null)", and ours is turned into the same word to be
    // compared. For a bare YAML value this must be the text after binding, not the one written.
    QCOMPARE(settings->decryptSwitch ? settings->decryptSwitchText : QStringLiteral("(null)"),
             boot2.seen);

    const ConfigFindings findings = checkConfiguration(text, format);
    const QStringList lines = findingLines(findings, QStringLiteral("Kestrune-check-1"));
    const QString headline = lines.first();
    const QString pool = QStringLiteral("%1\npool: %2").arg(headline, describe(boot2));
    // The whole headline is compared, so a verdict with something added does not count as a plain
    // success.
    QVERIFY2((headline == verdictText(ConfigVerdict::Decrypts)) == boot2.decrypts(),
             qPrintable(pool));
    if (boot2.decrypts()) {
        QCOMPARE(findings.decrypted, QByteArray("Kestrune-check-1"));
        QCOMPARE(lines.value(1), QStringLiteral("与所填密码一致"));
        QCOMPARE(findings.traps, QList<ConfigTrap>());
        return;
    }
    // What the pool does instead, and why, in the words of the configuration.
    QVERIFY2(headline.startsWith(verdictText(ConfigVerdict::DecryptionOff) + QStringLiteral("：")),
             qPrintable(pool));
    // The consequence has to be named: the pool uses the cipher itself as the password.
    QVERIFY2(headline.contains(QStringLiteral("密文原样当作密码")), qPrintable(headline));
    // For a pool that got "y" the headline must hold “y” in full-width quotes; for none it must
    // say that there is no config.decrypt.
    const QString named = boot2.seen == QLatin1String("(null)")
                              ? QStringLiteral("没有 config.decrypt")
                              : QStringLiteral("“%1”").arg(boot2.seen);
    QVERIFY2(headline.contains(named), qPrintable(pool));
    QVERIFY(findings.decrypted.isEmpty());
    // One trap and no other, since the rest of each text is in order.
    QCOMPARE(findings.traps, QList<ConfigTrap>{ConfigTrap::DecryptSwitchOff});
    // A missing switch leaves nothing to quote, so only a value that is there is looked for.
    QVERIFY2(boot2.seen == QLatin1String("(null)") ||
                 trapText(ConfigTrap::DecryptSwitchOff, findings).contains(named),
             qPrintable(trapText(ConfigTrap::DecryptSwitchOff, findings)));
}

void TestConfigCheck::starterFilterSwitchReadAsTheStarterReadsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PoolDecision>("boot2");
    QTest::addColumn<PoolDecision>("boot3");
    // Written as YAML, quotes included, because the starter sees the value after YAML has typed
    // it. "(none)" is no value but leaves the line out.
    const QStringList values{QStringLiteral("true"),   QStringLiteral("on"),
                             QStringLiteral("\"no\""), QStringLiteral("''"),
                             QStringLiteral("off"),    QStringLiteral("\"FALSE\""),
                             QStringLiteral("(none)")};
    QList<PoolCase> cases;
    // Switch, key and cipher are the same and right in every text, so the filter decides alone.
    for (const QString& value : values) {
        cases.append(
            {"boot-yaml", QStringLiteral("spring:\n  datasource:\n    druid:\n      password: %1\n"
                                         "      connection-properties: 'config.decrypt=true;"
                                         "config.decrypt.key=%2'\n")
                                  .arg(CheckCipher, publicKeyA()) +
                              (value == QLatin1String("(none)")
                                   ? QString()
                                   : QStringLiteral("      filter.config.enabled: ") + value +
                                         QLatin1Char('\n'))});
    }
    const auto [boot2, boot3] = realPoolDecisions(cases);
    for (qsizetype i = 0; i < cases.size(); ++i)
        QTest::newRow(qPrintable(values[i])) << cases[i].text << boot2[i] << boot3[i];
}

// The starter makes its config filter for any filter.config.enabled but "false": the check
// finds the filter on exactly when the real starter gives the pool one.
void TestConfigCheck::starterFilterSwitchReadAsTheStarterReadsIt()
{
    QFETCH(QString, text);
    QFETCH(PoolDecision, boot2);
    QFETCH(PoolDecision, boot3);
    QVERIFY2(boot2.error.isEmpty() && boot3.error.isEmpty(), qPrintable(boot2.error + boot3.error));
    // One reading of the filter switch serves both versions only if they agree.
    QCOMPARE(boot3.filter, boot2.filter);
    QString error;
    const std::optional<PoolSettings> settings = readPoolSettings(text, ConfigFormat::Yaml, &error);
    QVERIFY2(settings, qPrintable(error));
    // Looks at the filter itself, before the verdict that depends on it.
    QCOMPARE(settings->filterOn, boot2.filter);
    const ConfigFindings findings = checkConfiguration(text, ConfigFormat::Yaml);
    QCOMPARE(findings.verdict == ConfigVerdict::Decrypts, boot2.decrypts());
}

void TestConfigCheck::boot3DifferencesAreListed_data()
{
    QTest::addColumn<QString>("yaml");
    QTest::addColumn<QStringList>("expected"); // the difference lines, in order

    // The start of each line that names a setting; the line that counts the rest has its own
    // wording.
    const QString head = QStringLiteral("Spring Boot 2.7 与 3 读法不同（本页按 2.7 检查）：");
    const QString druid = QStringLiteral("spring:\n  datasource:\n    druid:\n"
                                         "      password: abc\n");
    QTest::newRow("none") << druid << QStringList();
    // The empty list does not disappear in Spring Boot 3 but becomes an empty text.
    QTest::newRow("an empty list")
        << druid + QStringLiteral("      filters: []\n")
        << QStringList{head + QStringLiteral("spring.datasource.druid.filters：Spring Boot 3 "
                                             "把空列表 [] 读作空文本 \"\"")};
    // Five differences give three lines and a fourth that says 2 more, so a long configuration
    // cannot bury the verdict.
    QTest::newRow("five empty maps: three named, the rest counted")
        << druid + QStringLiteral("      a: {}\n      b: {}\n      c: {}\n      d: {}\n"
                                  "      e: {}\n")
        << QStringList{head + QStringLiteral("spring.datasource.druid.a：Spring Boot 3 读空的 {} "
                                             "什么也不给"),
                       head + QStringLiteral("spring.datasource.druid.b：Spring Boot 3 读空的 {} "
                                             "什么也不给"),
                       head + QStringLiteral("spring.datasource.druid.c：Spring Boot 3 读空的 {} "
                                             "什么也不给"),
                       QStringLiteral("另有 2 处 Spring Boot 2.7 与 3 读法不同")};
}

// Where the two Spring Boot lines read a text otherwise, the page says so under the verdict.
void TestConfigCheck::boot3DifferencesAreListed()
{
    QFETCH(QString, yaml);
    QFETCH(QStringList, expected);
    // No password is given, so no comparison line mixes with the others.
    const QStringList lines = findingLines(checkConfiguration(yaml, ConfigFormat::Yaml), {});
    QStringList differences;
    // Picks out by words common to the naming lines and the counting line; the order is kept and
    // compared.
    for (const QString& line : lines) {
        if (line.contains(u"Spring Boot 2.7 与 3"))
            differences.append(line);
    }
    QCOMPARE(differences, expected);
    // The note on the scheme closes the list, so the differences stand between it and the verdict.
    QCOMPARE(lines.last(), schemeNote());
}

// The test class is defined in this source file, so the moc file has to be included after it.
QTEST_MAIN(TestConfigCheck)
#include "tst_configcheck.moc"
