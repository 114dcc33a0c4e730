#include "ConfigFileRead.h"
#include "ConfigFindings.h"
#include "ConfigFormat.h"
#include "JavaProperties.h"
#include "PasswordEncryption.h"
#include "PoolConfiguration.h"
#include "PoolSettings.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(PoolTarget)
Q_DECLARE_METATYPE(ConfigFormat)
Q_DECLARE_METATYPE(ConfigVerdict)
Q_DECLARE_METATYPE(QList<ConfigTrap>)
Q_DECLARE_METATYPE(PasswordEncryption::Outcome)

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(KESTRUNE_FIXTURES "/") + name;
}

// "privateKey:..." and "publicKey:..." of a recorded key set.
QString keySetValue(const QString& file, const QString& name)
{
    QFile set(fixture(file));
    if (!set.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : set.readAll().split('\n')) {
        const QString text = QString::fromLatin1(line).trimmed();
        if (text.startsWith(name + QLatin1Char(':')))
            return text.mid(name.size() + 1);
    }
    return {};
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

ConfigFormat targetFormat(PoolTarget target)
{
    switch (target) {
    case PoolTarget::SpringBootProperties:
    case PoolTarget::DruidProperties:
        return ConfigFormat::Properties;
    case PoolTarget::SpringBootYaml:
        return ConfigFormat::Yaml;
    case PoolTarget::SpringXmlBean:
        return ConfigFormat::SpringXml;
    case PoolTarget::TomcatJndiResource:
        return ConfigFormat::TomcatXml;
    }
    return ConfigFormat::Properties;
}

// The entries java.util.Properties.load reads, last one of a key winning, through the JVM.
std::optional<QMap<QString, QString>> loadWithJava(const QString& text, QString* error)
{
    QProcess java;
    java.start(QStringLiteral("java"),
               {QStringLiteral("-cp"),
                QStringLiteral(CONFIG_FILE_CHECK_JAR) + QDir::listSeparator() +
                    QStringLiteral(SNAKEYAML_JAR),
                QStringLiteral("ConfigFileCheck"), QStringLiteral("properties")});
    // Properties.load reads a stream as ISO-8859-1.
    java.write(text.toLatin1());
    java.closeWriteChannel();
    if (!java.waitForFinished(30000) || java.exitCode() != 0) {
        *error = QString::fromUtf8(java.readAllStandardError());
        return std::nullopt;
    }
    QMap<QString, QString> entries;
    for (const QByteArray& line : java.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        entries.insert(QString::fromUtf8(fields.value(0)),
                       QString::fromUtf8(QByteArray::fromHex(fields.value(1))));
    }
    return entries;
}

// The double's ciphers for the passwords, made with the JDK's Cipher as the pool makes them.
QStringList runDoubleEncrypt(const QString& privateKey, const QStringList& passwords,
                             QString* error)
{
    QStringList arguments{QStringLiteral("-cp"), QStringLiteral(KEYTOOL_DOUBLE_JAR),
                          QStringLiteral("com.alibaba.druid.filter.config.ConfigTools"),
                          privateKey};
    for (const QString& password : passwords)
        arguments.append(QString::fromLatin1(password.toUtf8().toHex()));
    QProcess java;
    java.setProgram(QStringLiteral("java"));
    java.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTRUNE_DOUBLE_MODE"), QStringLiteral("encrypt"));
    java.setProcessEnvironment(environment);
    java.start();
    if (!java.waitForFinished(60000) || java.exitCode() != 0) {
        *error = QString::fromUtf8(java.readAllStandardError());
        return {};
    }
    return QString::fromLatin1(java.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The type SnakeYAML, as Spring Boot runs it, gives each setting of a YAML text: String,
// Boolean, Integer, ..., through the JVM.
std::optional<QMap<QString, QString>> yamlTypesWithJava(const QString& text, QString* error)
{
    QProcess java;
    java.start(QStringLiteral("java"), {QStringLiteral("-cp"),
                                        QStringLiteral(CONFIG_FILE_CHECK_JAR) +
                                            QDir::listSeparator() + QStringLiteral(SNAKEYAML_JAR),
                                        QStringLiteral("ConfigFileCheck"), QStringLiteral("yaml")});
    java.write(text.toUtf8());
    java.closeWriteChannel();
    if (!java.waitForFinished(30000) || java.exitCode() != 0) {
        *error = QString::fromUtf8(java.readAllStandardError());
        return std::nullopt;
    }
    QMap<QString, QString> types;
    for (const QByteArray& line : java.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        types.insert(QString::fromUtf8(fields.value(0)), QString::fromUtf8(fields.value(2)));
    }
    return types;
}

// The key set and encrypted password of the configurations in fixtures/check.
const QString CheckPublicKey = QStringLiteral(
    "MFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBAM3RSQK5xiXlnFbbz/kJkh3bwJpKjHAhCMcrqu7yIe/1ZZWJjN7fc1Ev9nW"
    "sqY1LzivUEir8RpTpE1+gvyhUZoMCAwEAAQ==");
const QString CheckCipher =
    QStringLiteral("oBtgMyMmRojR7B4RLOYCYu9jNjJY+EFYkG9/T6czURGt2CmZkzFME9r+"
                   "EneO3liN0Tmf2B7nCkpdmwYSwuQYrQ==");

// A bare value of config.decrypt in a YAML map of connection properties, whether SnakeYAML
// makes it a Boolean (the pool's Properties.getProperty sees no text then), and the traps the
// check reports with the filter on and a key given. A Boolean true is the trap of its own;
// a Boolean false, like any text other than "true" in some case, leaves decryption off; text
// "true" in any case is on (Boolean.valueOf).
struct DecryptSwitchForm
{
    const char* form;
    bool boolean;
    QList<ConfigTrap> traps;
};

const QList<DecryptSwitchForm>& decryptSwitchForms()
{
    using enum ConfigTrap;
    static const QList<DecryptSwitchForm> forms{
        {"true", true, {DecryptSwitchNotText}},
        {"True", true, {DecryptSwitchNotText}},
        {"TRUE", true, {DecryptSwitchNotText}},
        {"yes", true, {DecryptSwitchNotText}},
        {"Yes", true, {DecryptSwitchNotText}},
        {"YES", true, {DecryptSwitchNotText}},
        {"on", true, {DecryptSwitchNotText}},
        {"On", true, {DecryptSwitchNotText}},
        {"ON", true, {DecryptSwitchNotText}},
        {"false", true, {DecryptSwitchOff}},
        {"False", true, {DecryptSwitchOff}},
        {"FALSE", true, {DecryptSwitchOff}},
        {"no", true, {DecryptSwitchOff}},
        {"No", true, {DecryptSwitchOff}},
        {"NO", true, {DecryptSwitchOff}},
        {"off", true, {DecryptSwitchOff}},
        {"Off", true, {DecryptSwitchOff}},
        {"OFF", true, {DecryptSwitchOff}},
        // SnakeYAML's Boolean forms are these eighteen only: YAML 1.1's y and n are text.
        {"TRue", false, {}},
        {"tRUE", false, {}},
        {"y", false, {DecryptSwitchOff}},
        {"Y", false, {DecryptSwitchOff}},
        {"n", false, {DecryptSwitchOff}},
        {"N", false, {DecryptSwitchOff}},
        {"yEs", false, {DecryptSwitchOff}},
        {"oN", false, {DecryptSwitchOff}},
        {"'on'", false, {DecryptSwitchOff}},
        {"\"TRUE\"", false, {}},
    };
    return forms;
}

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

} // namespace

class TestConfigCheck : public QObject
{
    Q_OBJECT

private slots:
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
    void decryptSwitchFormsAreSnakeYamls();
    void decryptSwitchInAYamlMap_data();
    void decryptSwitchInAYamlMap();
    void relaxedNamesOfConnectionProperties_data();
    void relaxedNamesOfConnectionProperties();
};

void TestConfigCheck::propertiesReadAsJavaReadsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("separators") << QStringLiteral("a=1\nb:2\nc 3\nd\t=\t4\ne = : 5\nf\n");
    QTest::newRow("comments") << QStringLiteral("# x=1\n! y=2\n  # z=3\nw=#4\nv=!5\n");
    QTest::newRow("escapes") << QStringLiteral(
        "k\\=ey\\:x\\ y=\\t\\n\\r\\f\\\\\\q\\u0041\\u00e9\n");
    QTest::newRow("continuations")
        << QStringLiteral("a=one\\\n    two\\\r\n\tthree\nb=x\\\\\nc=y\\\n\nd=z\\");
    QTest::newRow("continued comment sign") << QStringLiteral("a=1\\\n# not a comment\n");
    QTest::newRow("comment with a trailing backslash") << QStringLiteral("# c \\\nb=2\n");
    QTest::newRow("line ends") << QStringLiteral("a=1\rb=2\r\nc=3\n\r\nd=4");
    QTest::newRow("blank lines") << QStringLiteral("\n \t\f\n  a  =  v  \n\n");
    QTest::newRow("later wins") << QStringLiteral("a=1\na=2\n");
    QTest::newRow("empty values") << QStringLiteral("a=\nb\nc:\n=d\n");
    QTest::newRow("escaped blank in the value") << QStringLiteral("a=\\ \\ x\n");
}

void TestConfigCheck::propertiesReadAsJavaReadsThem()
{
    QFETCH(QString, text);
    QString error;
    const std::optional<QMap<QString, QString>> java = loadWithJava(text, &error);
    QVERIFY2(java, qPrintable(error));
    const std::optional<PropertyEntries> ours = loadJavaProperties(text);
    QVERIFY(ours);
    QMap<QString, QString> read;
    for (const auto& [key, value] : *ours)
        read.insert(key, value);
    QCOMPARE(read, *java);
}

void TestConfigCheck::writtenConfigurationReadsBackExactly_data()
{
    QTest::addColumn<PoolTarget>("target");
    QTest::addColumn<QString>("password");
    for (const PoolTarget target : poolTargets()) {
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
    const QString key = QStringLiteral("k\\e\"y' <&> #!:= é");
    const QString text = poolConfiguration(target, key, password);
    QVERIFY(!text.isEmpty());
    QCOMPARE(detectConfigFormat(text), targetFormat(target));
    QString error;
    const std::optional<PoolSettings> settings =
        readPoolSettings(text, targetFormat(target), &error);
    QVERIFY2(settings, qPrintable(error + QLatin1Char('\n') + text));
    QVERIFY(settings->password);
    QCOMPARE(settings->password->value, password);
    QVERIFY(settings->key);
    QCOMPARE(settings->key->value, key);
    QVERIFY(settings->decryptSwitch);
    QCOMPARE(settings->decryptSwitch->value, QStringLiteral("true"));
    QVERIFY(settings->decryptSwitch->text);
    QVERIFY(settings->filterOn);
}

void TestConfigCheck::writtenConfigurationChecksClean_data()
{
    writtenConfigurationReadsBackExactly_data();
}

// What the 配置 page writes for a real set decrypts to the password, with nothing to fix.
void TestConfigCheck::writtenConfigurationChecksClean()
{
    QFETCH(PoolTarget, target);
    QFETCH(QString, password);
    const PasswordEncryption set = encryptWithPrivateKey(
        keySetValue(QStringLiteral("keyset-512-a.txt"), QStringLiteral("privateKey")), password);
    QCOMPARE(set.outcome, PasswordEncryption::Outcome::Encrypted);
    const QString text = poolConfiguration(target, set.publicKey, set.encryptedPassword);
    const ConfigFindings findings = checkConfiguration(text, detectConfigFormat(text));
    QVERIFY2(findings.verdict == ConfigVerdict::Decrypts, qPrintable(findings.reason + text));
    QCOMPARE(findings.decrypted, password.toUtf8());
    QCOMPARE(findings.traps, QList<ConfigTrap>());
    QCOMPARE(findingLines(findings, password).value(0), QStringLiteral("可以解密"));
    if (!password.isEmpty()) // an empty field means nothing was typed to compare with
        QCOMPARE(findingLines(findings, password).value(1), QStringLiteral("与所填密码一致"));
    QCOMPARE(findingLines(findings, password + QLatin1Char('x')).value(1),
             QStringLiteral("与所填密码不一致"));
}

void TestConfigCheck::fixtureFindings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<ConfigFormat>("format");
    QTest::addColumn<ConfigVerdict>("verdict");
    QTest::addColumn<QList<ConfigTrap>>("traps");
    using enum ConfigTrap;
    const auto row = [](const char* file, ConfigFormat format, ConfigVerdict verdict,
                        QList<ConfigTrap> traps) {
        QTest::newRow(file) << QString::fromLatin1(file) << format << verdict << traps;
    };
    row("private-key-as-key.properties", ConfigFormat::Properties, ConfigVerdict::DoesNotDecrypt,
        {PrivateKeyAsKey});
    row("unquoted-decrypt-switch.yml", ConfigFormat::Yaml, ConfigVerdict::Decrypts,
        {DecryptSwitchNotText});
    row("quoted-decrypt-switch.yml", ConfigFormat::Yaml, ConfigVerdict::Decrypts, {});
    row("filter-off.properties", ConfigFormat::Properties, ConfigVerdict::Decrypts, {FilterOff});
    row("default-key.properties", ConfigFormat::Properties, ConfigVerdict::DoesNotDecrypt,
        {DefaultKey});
    row("key-file.xml", ConfigFormat::SpringXml, ConfigVerdict::DoesNotDecrypt,
        {DefaultKey, KeyFileIgnored});
    row("decrypt-switch-off.xml", ConfigFormat::TomcatXml, ConfigVerdict::Decrypts,
        {DecryptSwitchOff});
    row("props-block.xml", ConfigFormat::SpringXml, ConfigVerdict::Decrypts, {});
    row("placeholder.yml", ConfigFormat::Yaml, ConfigVerdict::Placeholder, {});
    row("other-key.properties", ConfigFormat::Properties, ConfigVerdict::DoesNotDecrypt, {});
    row("continued-lines.properties", ConfigFormat::Properties, ConfigVerdict::Decrypts, {});
}

void TestConfigCheck::fixtureFindings()
{
    QFETCH(QString, file);
    QFETCH(ConfigFormat, format);
    QFETCH(ConfigVerdict, verdict);
    QFETCH(QList<ConfigTrap>, traps);
    const ConfigFileText read = readConfigFile(fixture(QStringLiteral("check/") + file));
    QVERIFY2(read.ok, qPrintable(read.error));
    // Told apart by the text alone, as when it is pasted.
    QCOMPARE(detectConfigFormat(read.text), format);
    const ConfigFindings findings = checkConfiguration(read.text, format);
    QVERIFY2(findings.verdict == verdict, qPrintable(findings.reason));
    QCOMPARE(findings.traps, traps);
    if (verdict == ConfigVerdict::Decrypts)
        QCOMPARE(findings.decrypted, QByteArray("Kestrune-check-1"));
    else
        QVERIFY(findings.decrypted.isEmpty());
    if (verdict == ConfigVerdict::DoesNotDecrypt)
        QVERIFY(!findings.reason.isEmpty());
}

// A reader can trust the verdict's words: no other line says them.
void TestConfigCheck::verdictWordsOnlyInTheVerdict()
{
    const QStringList verdicts{verdictText(ConfigVerdict::Decrypts),
                               verdictText(ConfigVerdict::DoesNotDecrypt),
                               verdictText(ConfigVerdict::Placeholder)};
    QStringList others{schemeNote()};
    for (const ConfigTrap trap : {ConfigTrap::PrivateKeyAsKey, ConfigTrap::DecryptSwitchNotText,
                                  ConfigTrap::DecryptSwitchOff, ConfigTrap::FilterOff,
                                  ConfigTrap::DefaultKey, ConfigTrap::KeyFileIgnored})
        others.append(trapText(trap));
    const QDir fixtures(fixture(QStringLiteral("check")));
    for (const QString& file :
         fixtures.entryList({QStringLiteral("*.*ml"), QStringLiteral("*.properties")})) {
        const ConfigFileText read = readConfigFile(fixtures.filePath(file));
        const ConfigFindings findings =
            checkConfiguration(read.text, detectConfigFormat(read.text));
        const QStringList lines = findingLines(findings, QStringLiteral("x"));
        QVERIFY(lines.first().startsWith(verdictText(findings.verdict)));
        QCOMPARE(verdicts.count(lines.first().left(verdictText(findings.verdict).size())), 1);
        others += lines.mid(1);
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
    for (const char* file : {"check/openssl-1024.key", "check/openssl-2048.key"}) {
        QFile key(fixture(QString::fromLatin1(file)));
        QVERIFY(key.open(QIODevice::ReadOnly));
        QTest::newRow(file) << QString::fromLatin1(key.readAll()).trimmed();
    }
}

void TestConfigCheck::encryptionMatchesThePoolByteForByte()
{
    QFETCH(QString, privateKey);
    QVERIFY(!privateKey.isEmpty());
    const QStringList passwords{QStringLiteral("123456"), QStringLiteral("密码测试"),
                                QStringLiteral("a\tb\nc\"d'e<f>&;="), QString(),
                                QString(53, QLatin1Char('x'))};
    QString error;
    const QStringList java = runDoubleEncrypt(privateKey, passwords, &error);
    QVERIFY2(java.size() == passwords.size(), qPrintable(error));
    for (qsizetype i = 0; i < passwords.size(); ++i) {
        const PasswordEncryption result = encryptWithPrivateKey(privateKey, passwords[i]);
        QCOMPARE(result.outcome, PasswordEncryption::Outcome::Encrypted);
        QCOMPARE(result.encryptedPassword, java[i]);

        // What the pool makes of it with the public key given out alongside.
        const QString text = poolConfiguration(PoolTarget::DruidProperties, result.publicKey,
                                               result.encryptedPassword);
        const ConfigFindings findings = checkConfiguration(text, ConfigFormat::Properties);
        QCOMPARE(findings.verdict, ConfigVerdict::Decrypts);
        QCOMPARE(findings.decrypted, passwords[i].toUtf8());
    }
}

void TestConfigCheck::passwordLimitGrowsWithTheKey_data()
{
    QTest::addColumn<QString>("privateKey");
    QTest::addColumn<int>("limit");
    QTest::newRow("512 bits") << keySetValue(QStringLiteral("keyset-512-a.txt"),
                                             QStringLiteral("privateKey"))
                              << 53;
    QFile key(fixture(QStringLiteral("check/openssl-1024.key")));
    QVERIFY(key.open(QIODevice::ReadOnly));
    QTest::newRow("1024 bits") << QString::fromLatin1(key.readAll()) << 117;
}

void TestConfigCheck::passwordLimitGrowsWithTheKey()
{
    QFETCH(QString, privateKey);
    QFETCH(int, limit);
    QCOMPARE(encryptWithPrivateKey(privateKey, QString(limit, QLatin1Char('p'))).outcome,
             PasswordEncryption::Outcome::Encrypted);
    // Counted in UTF-8 bytes: one three-byte character tips it over.
    const PasswordEncryption over = encryptWithPrivateKey(
        privateKey, QString(limit - 2, QLatin1Char('p')) + QStringLiteral("密"));
    QCOMPARE(over.outcome, PasswordEncryption::Outcome::PasswordTooLong);
    QCOMPARE(over.limitBytes, limit);
    QVERIFY(over.encryptedPassword.isEmpty());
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
    QTest::newRow("public key") << keySetValue(QStringLiteral("keyset-512-a.txt"),
                                               QStringLiteral("publicKey"))
                                << Outcome::PrivateKeyMalformed;
    QTest::newRow("cut short") << privateKey.left(privateKey.size() - 8)
                               << Outcome::PrivateKeyMalformed;
    QTest::newRow("not Base64") << QStringLiteral("privateKey:") + privateKey
                                << Outcome::PrivateKeyMalformed;
    QFile small(fixture(QStringLiteral("check/openssl-384.key")));
    QVERIFY(small.open(QIODevice::ReadOnly));
    QTest::newRow("384 bits") << QString::fromLatin1(small.readAll()) << Outcome::KeyRejected;
}

void TestConfigCheck::unusablePrivateKeysAreRefused()
{
    QFETCH(QString, privateKey);
    QFETCH(PasswordEncryption::Outcome, outcome);
    const PasswordEncryption result = encryptWithPrivateKey(privateKey, QStringLiteral("123456"));
    QCOMPARE(result.outcome, outcome);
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
    file.write(QByteArray(ConfigFileLimit, '#'));
    file.close();
    QVERIFY(readConfigFile(path).ok);
    QVERIFY(file.open(QIODevice::Append));
    file.write("\n");
    file.close();
    const ConfigFileText tooLarge = readConfigFile(path);
    QVERIFY(!tooLarge.ok);
    QVERIFY(tooLarge.text.isEmpty());
    QVERIFY(tooLarge.error.contains(QStringLiteral("1 MiB")));
}

// The table below is SnakeYAML's own reading: each form is a Boolean there exactly when the
// table says so.
void TestConfigCheck::decryptSwitchFormsAreSnakeYamls()
{
    QString text;
    for (qsizetype i = 0; i < decryptSwitchForms().size(); ++i)
        text += QStringLiteral("f%1: %2\n").arg(i).arg(QLatin1String(decryptSwitchForms()[i].form));
    QString error;
    const std::optional<QMap<QString, QString>> types = yamlTypesWithJava(text, &error);
    QVERIFY2(types, qPrintable(error));
    QCOMPARE(types->size(), decryptSwitchForms().size());
    for (qsizetype i = 0; i < decryptSwitchForms().size(); ++i) {
        const DecryptSwitchForm& form = decryptSwitchForms()[i];
        const QString type = types->value(QStringLiteral("f%1").arg(i));
        QVERIFY2(type == (form.boolean ? QLatin1String("Boolean") : QLatin1String("String")),
                 qPrintable(QStringLiteral("%1 is a %2").arg(QLatin1String(form.form), type)));
    }
}

void TestConfigCheck::decryptSwitchInAYamlMap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<ConfigTrap>>("traps");
    for (const DecryptSwitchForm& form : decryptSwitchForms())
        QTest::newRow(form.form) << withDecryptSwitch(form.form) << form.traps;
}

// Through the check the 检查 page runs: the Boolean trap fires for the Boolean true forms and
// no other, and every other form is on or off as the pool reads it.
void TestConfigCheck::decryptSwitchInAYamlMap()
{
    QFETCH(QString, text);
    QFETCH(QList<ConfigTrap>, traps);
    const ConfigFindings findings =
        checkConfiguration(text, detectConfigFormat(text, QStringLiteral("application.yml")));
    QVERIFY2(findings.verdict == ConfigVerdict::Decrypts, qPrintable(findings.reason));
    QCOMPARE(findings.traps, traps);
}

void TestConfigCheck::relaxedNamesOfConnectionProperties_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    const QString properties = QStringLiteral("spring.datasource.druid.password=%1\n"
                                              "spring.datasource.druid.filters=stat,config\n"
                                              "%3=config.decrypt=true;config.decrypt.key=%2\n")
                                   .arg(CheckCipher, CheckPublicKey);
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
        QTest::addRow("properties: %s", name)
            << properties.arg(QStringLiteral("spring.datasource.druid.") + QLatin1String(name))
            << QStringLiteral("application.properties");
        QTest::addRow("yml: %s", name)
            << yaml.arg(QLatin1String(name)) << QStringLiteral("application.yml");
    }
    QTest::newRow("properties: upper-case prefix")
        << properties.arg(QStringLiteral("SPRING.DATASOURCE.DRUID.CONNECTION_PROPERTIES"))
        << QStringLiteral("application.properties");
    QTest::newRow("properties: connect_properties")
        << QStringLiteral("spring.datasource.druid.password=%1\n"
                          "spring.datasource.druid.filters=stat,config\n"
                          "spring.datasource.druid.connect_properties.[config.decrypt]=true\n"
                          "spring.datasource.druid.Connect_Properties.[config.decrypt.key]=%2\n")
               .arg(CheckCipher, CheckPublicKey)
        << QStringLiteral("application.properties");
    QTest::newRow("properties: connectProperties[...]")
        << QStringLiteral("spring.datasource.druid.password=%1\n"
                          "spring.datasource.druid.filters=stat,config\n"
                          "spring.datasource.druid.connectProperties[config.decrypt]=true\n"
                          "spring.datasource.druid.connectProperties[config.decrypt.key]=%2\n")
               .arg(CheckCipher, CheckPublicKey)
        << QStringLiteral("application.properties");
    QTest::newRow("yml: connect_properties map")
        << QStringLiteral("spring:\n"
                          "  datasource:\n"
                          "    druid:\n"
                          "      password: %1\n"
                          "      filters: stat,config\n"
                          "      CONNECT_PROPERTIES:\n"
                          "        \"[config.decrypt]\": \"true\"\n"
                          "        \"[config.decrypt.key]\": %2\n")
               .arg(CheckCipher, CheckPublicKey)
        << QStringLiteral("application.yml");
}

// Found under any spelling Spring Boot binds: the switch and the key are read, so the check
// decrypts with nothing to fix.
void TestConfigCheck::relaxedNamesOfConnectionProperties()
{
    QFETCH(QString, text);
    QFETCH(QString, fileName);
    const ConfigFindings findings = checkConfiguration(text, detectConfigFormat(text, fileName));
    QVERIFY2(findings.verdict == ConfigVerdict::Decrypts, qPrintable(findings.reason));
    QCOMPARE(findings.decrypted, QByteArray("Kestrune-check-1"));
    QCOMPARE(findings.traps, QList<ConfigTrap>());
}

QTEST_MAIN(TestConfigCheck)
#include "tst_configcheck.moc"
