#include "CheckReport.h"
#include "ConfigFilterSettings.h"
#include "ConfigFindings.h"
#include "ConfigFormat.h"
#include "KeyPlace.h"
#include "PasswordEncryption.h"
#include "PoolConfiguration.h"
#include "PoolSettings.h"
#include "RsaKeyText.h"
#include "TargetFormat.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <array>
#include <memory>

Q_DECLARE_METATYPE(PoolTarget)
Q_DECLARE_METATYPE(KeyPlace)

// Each place the key can be kept, proven against the real pool: the configuration we write and
// the key put exactly where our text says, by running that text as a start script would, give
// the pool the password that was encrypted; the same configuration with the key left out does
// not. Set up as each target's application sets the pool up (tests/double/PoolDecryptDecision).

namespace {

// A private key of the key tool's kind, Base64 of PKCS#8 DER, new for each run of the test.
// 512 bits, the key tool's own size, keeps making many of them quick.
QString newPrivateKey()
{
    const RsaKey key(EVP_RSA_gen(512));
    if (!key)
        return {};
    const std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
        EVP_PKEY2PKCS8(key.get()), PKCS8_PRIV_KEY_INFO_free);
    unsigned char* der = nullptr;
    const int length = info ? i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der) : 0;
    if (length <= 0)
        return {};
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_clear_free(der, size_t(length));
    return QString::fromLatin1(bytes.toBase64());
}

// A password no other case has, so a password the pool got from another case never passes.
QString newPassword()
{
    static const QString letters =
        QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password = QStringLiteral("pw-");
    for (int i = 0; i < 16; ++i)
        password += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
    return password;
}

// PoolDecryptDecision's name for the target's way of setting the pool up.
const char* poolFormat(PoolTarget target)
{
    switch (target) {
    case PoolTarget::SpringBootProperties:
        return "boot-properties";
    case PoolTarget::SpringBootYaml:
        return "boot-yaml";
    case PoolTarget::DruidProperties:
        return "druid-properties";
    case PoolTarget::SpringXmlBean:
        return "spring-xml";
    case PoolTarget::TomcatJndiResource:
        return "tomcat";
    }
    return "";
}

bool isSpringBoot(PoolTarget target)
{
    return target == PoolTarget::SpringBootProperties || target == PoolTarget::SpringBootYaml;
}

const char* placeTag(KeyPlace place)
{
    switch (place) {
    case KeyPlace::ConfigFile:
        return "in the configuration";
    case KeyPlace::EnvironmentVariable:
        return "environment variable";
    case KeyPlace::JvmOption:
        return "JVM option";
    case KeyPlace::SeparateFile:
        return "separate file";
    }
    return "";
}

// The snippet pasted where it goes: a bean into a Spring context, a Resource into a Tomcat
// context. The other targets' snippets are whole files already.
QString applicationFile(PoolTarget target, const QString& snippet)
{
    switch (target) {
    case PoolTarget::SpringXmlBean:
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<beans xmlns=\"http://www.springframework.org/schema/beans\">\n") +
               snippet + QStringLiteral("</beans>\n");
    case PoolTarget::TomcatJndiResource:
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Context>\n") + snippet +
               QStringLiteral("</Context>\n");
    default:
        return snippet;
    }
}

// The line of the key's text that a start script of the target's kind holds, run as it is:
// the shell's export for the environment variable; for the JVM option, what bin/setenv.sh
// adds for Tomcat and JAVA_OPTS for the rest. Empty when the text has no such line, or more.
QString startScriptLine(PoolTarget target, KeyPlace place, const QString& apart)
{
    QString start;
    if (place == KeyPlace::EnvironmentVariable)
        start = QStringLiteral("export %1=").arg(QLatin1String(PublicKeyVariable));
    else if (place == KeyPlace::JvmOption)
        start = target == PoolTarget::TomcatJndiResource ? QStringLiteral("CATALINA_OPTS=")
                                                         : QStringLiteral("export JAVA_OPTS=");
    else
        return {};
    QStringList found;
    for (const QString& line : apart.split(QLatin1Char('\n'))) {
        if (line.startsWith(start))
            found.append(line);
    }
    return found.size() == 1 ? found.first() : QString();
}

// What the real pool did with one configuration.
struct PoolOutcome
{
    QString error; // the configuration could not be set up, or the JVM did not run
    bool filter = false;
    QString password; // the password's UTF-8 bytes in hex, or failed:<why>
};

QString describe(const PoolOutcome& outcome)
{
    if (!outcome.error.isEmpty())
        return outcome.error;
    return QStringLiteral("config filter %1, password %2")
        .arg(outcome.filter ? "on" : "off", outcome.password);
}

// One place for the key, for one target, and what the pool made of it: with Spring Boot 2.7
// and with 3 on the class path (the other targets have no Spring Boot: only the first).
struct KeyPlaceCase
{
    PoolTarget target = PoolTarget::SpringBootProperties;
    KeyPlace place = KeyPlace::ConfigFile;
    QString separateFile; // the separate file's path, for SeparateFile
    QString password;
    QString publicKey;
    QString encryptedPassword;
    PoolConfigurationTexts texts;
    QString configurationFile;
    QString scriptLine; // what delivers the key for the environment variable and the JVM option
    std::array<PoolOutcome, 2> delivered; // the key where the text put it
    std::array<PoolOutcome, 2> withheld;  // the same configuration, the key not delivered
};

// Configurations that one JVM sets the pool up with, started by a shell that first runs the
// line (nothing, when nothing is delivered).
struct PoolRun
{
    QString scriptLine;
    int boot = 0; // 0: Spring Boot 2.7's jars, 1: Spring Boot 3's
    QStringList arguments;
    QList<PoolOutcome*> outcomes;
};

void startPool(QProcess& shell, const PoolRun& run)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing of the key but what the line delivers; no options but the line's.
    for (const char* name :
         {PublicKeyVariable, "JAVA_OPTS", "CATALINA_OPTS", "JAVA_TOOL_OPTIONS", "JDK_JAVA_OPTIONS"})
        environment.remove(QString::fromLatin1(name));
    // The JVM writes file names in the locale's charset, as on a server: the folder with
    // Chinese in its name needs a UTF-8 locale to be found.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    shell.setProcessEnvironment(environment);
    // As catalina.sh and start scripts pass the options to java: unquoted, split at blanks.
    const QString script =
        run.scriptLine + QStringLiteral("\nexec java $JAVA_OPTS $CATALINA_OPTS \"$@\"");
    const char* classpath = run.boot == 0 ? REFERENCE_BOOT2_CLASSPATH : REFERENCE_BOOT3_CLASSPATH;
    shell.start(QStringLiteral("sh"),
                QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"),
                            // Short-lived: the first compiler alone starts it faster.
                            QStringLiteral("-XX:TieredStopAtLevel=1"), QStringLiteral("-cp"),
                            QStringLiteral(POOL_DECRYPT_DECISION_JAR) + QDir::listSeparator() +
                                QLatin1String(classpath),
                            QStringLiteral("PoolDecryptDecision")} +
                    run.arguments);
}

void readOutcomes(QProcess& shell, const PoolRun& run)
{
    const bool ran = shell.waitForFinished(300000) && shell.exitStatus() == QProcess::NormalExit &&
                     shell.exitCode() == 0;
    const QString failure =
        QStringLiteral("PoolDecryptDecision: ") + QString::fromUtf8(shell.readAllStandardError());
    qsizetype at = -1;
    for (const QByteArray& line : shell.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(QLatin1String("case=")))
            ++at;
        if (at < 0 || at >= run.outcomes.size())
            continue;
        PoolOutcome& outcome = *run.outcomes[at];
        if (text.startsWith(QLatin1String("error=")))
            outcome.error = text.mid(6);
        else if (text.startsWith(QLatin1String("filter=")))
            outcome.filter = text == QLatin1String("filter=on");
        else if (text.startsWith(QLatin1String("password=")))
            outcome.password = text.mid(9);
    }
    for (PoolOutcome* outcome : run.outcomes) {
        if (!ran || (outcome->error.isEmpty() && outcome->password.isEmpty()))
            outcome->error += failure;
    }
}

// All the runs at once, each in its own JVM, and the outcomes read from each.
void runPools(const QList<PoolRun>& runs)
{
    std::vector<std::unique_ptr<QProcess>> shells;
    for (const PoolRun& run : runs) {
        shells.push_back(std::make_unique<QProcess>());
        startPool(*shells.back(), run);
    }
    for (qsizetype i = 0; i < runs.size(); ++i)
        readOutcomes(*shells[size_t(i)], runs[i]);
}

} // namespace

class TestKeyPlaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyWhereTheTextPutsItGivesThePassword_data();
    void keyWhereTheTextPutsItGivesThePassword();
    void withoutTheKeyThePoolFails_data();
    void withoutTheKeyThePoolFails();
    void snippetHoldsNoKeyKeptApart_data();
    void snippetHoldsNoKeyKeptApart();
    void checkReadsWhatIsWritten_data();
    void checkReadsWhatIsWritten();
    void unwritablePlacesGiveAProblem_data();
    void unwritablePlacesGiveAProblem();

private:
    void addCaseRows(bool keptApartOnly, bool bothBoots);

    QTemporaryDir folder;
    QList<KeyPlaceCase> cases;
};

void TestKeyPlaces::initTestCase()
{
    QVERIFY(folder.isValid());
    const QDir root(folder.path());
    QVERIFY(root.mkpath(QStringLiteral("configurations")));

    // The rows that deliver the same key the same way share a JVM: their key is the place's.
    const QString environmentKey = newPrivateKey();
    const QString optionKey = newPrivateKey();
    QVERIFY(!environmentKey.isEmpty() && !optionKey.isEmpty());

    for (const PoolTarget target : poolTargets()) {
        for (const KeyPlace place : keyPlaces(target)) {
            // A folder of the target's own: each target's case has a separate file of its own.
            QStringList separateFiles{QString()};
            if (place == KeyPlace::SeparateFile) {
                const QDir files(root.filePath(QLatin1String(poolFormat(target))));
                QVERIFY(files.mkpath(QStringLiteral("密钥 dir")));
                separateFiles = {files.filePath(QStringLiteral("decrypt.properties")),
                                 files.filePath(QStringLiteral("decrypt.xml")),
                                 files.filePath(QStringLiteral("密钥 dir/decrypt.properties"))};
            }
            for (const QString& separateFile : separateFiles) {
                KeyPlaceCase each;
                each.target = target;
                each.place = place;
                each.separateFile = separateFile;
                each.password = newPassword();
                const QString privateKey = place == KeyPlace::EnvironmentVariable ? environmentKey
                                           : place == KeyPlace::JvmOption         ? optionKey
                                                                                  : newPrivateKey();
                const PasswordEncryption encryption =
                    encryptWithPrivateKey(privateKey, each.password);
                QVERIFY2(encryption.outcome == PasswordEncryption::Outcome::Encrypted,
                         qPrintable(encryption.detail));
                each.publicKey = encryption.publicKey;
                each.encryptedPassword = encryption.encryptedPassword;
                each.texts = poolConfiguration(target, place, each.publicKey,
                                               each.encryptedPassword, separateFile);
                QVERIFY2(each.texts.problem.isEmpty(), qPrintable(each.texts.problem));
                each.scriptLine = startScriptLine(target, place, each.texts.apart);
                each.configurationFile = root.filePath(QStringLiteral("configurations/%1.%2")
                                                           .arg(cases.size())
                                                           .arg(poolFormat(target)));
                QFile configuration(each.configurationFile);
                QVERIFY(configuration.open(QIODevice::WriteOnly));
                configuration.write(applicationFile(target, each.texts.configuration).toUtf8());
                configuration.close();
                if (place == KeyPlace::SeparateFile) {
                    // Java opens a non-ASCII name only in a UTF-8 locale: the caption says so.
                    const bool ascii = std::all_of(separateFile.cbegin(), separateFile.cend(),
                                                   [](QChar c) { return c.unicode() < 0x80; });
                    QCOMPARE(each.texts.apartWhere.contains(QStringLiteral("UTF-8")), !ascii);
                    QFile apart(separateFile);
                    QVERIFY2(apart.open(QIODevice::WriteOnly), qPrintable(separateFile));
                    apart.write(each.texts.apart.toUtf8());
                }
                cases.append(each);
            }
        }
    }

    // First every key where its text puts it: one JVM for each way of delivering it, and for
    // the keys the configuration or its file holds.
    QMap<std::pair<int, QString>, PoolRun> delivering;
    for (KeyPlaceCase& each : cases) {
        for (int boot = 0; boot < (isSpringBoot(each.target) ? 2 : 1); ++boot) {
            PoolRun& run = delivering[{boot, each.scriptLine}];
            run.scriptLine = each.scriptLine;
            run.boot = boot;
            run.arguments << QString::fromLatin1(poolFormat(each.target)) << each.configurationFile;
            run.outcomes.append(&each.delivered[size_t(boot)]);
        }
    }
    runPools(delivering.values());

    // Then nothing delivered: no variable, no option, the separate files gone.
    for (const KeyPlaceCase& each : std::as_const(cases)) {
        if (each.place == KeyPlace::SeparateFile)
            QVERIFY(QFile::remove(each.separateFile));
    }
    std::array<PoolRun, 2> withholding;
    for (KeyPlaceCase& each : cases) {
        if (each.place == KeyPlace::ConfigFile)
            continue;
        for (int boot = 0; boot < (isSpringBoot(each.target) ? 2 : 1); ++boot) {
            PoolRun& run = withholding[size_t(boot)];
            run.boot = boot;
            run.arguments << QString::fromLatin1(poolFormat(each.target)) << each.configurationFile;
            run.outcomes.append(&each.withheld[size_t(boot)]);
        }
    }
    runPools({withholding.begin(), withholding.end()});
}

// A row for each case (keptApartOnly: those with the key outside the configuration), and for
// the Spring Boot targets one with each Spring Boot when bothBoots.
void TestKeyPlaces::addCaseRows(bool keptApartOnly, bool bothBoots)
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("boot");
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const KeyPlaceCase& each = cases[i];
        if (keptApartOnly && each.place == KeyPlace::ConfigFile)
            continue;
        const QString name =
            QStringLiteral("%1, %2%3")
                .arg(QLatin1String(poolFormat(each.target)), QLatin1String(placeTag(each.place)),
                     each.separateFile.isEmpty()
                         ? QString()
                         : QStringLiteral(" ") +
                               QDir(folder.path()).relativeFilePath(each.separateFile));
        if (!bothBoots || !isSpringBoot(each.target)) {
            QTest::addRow("%s", qPrintable(name)) << int(i) << 0;
            continue;
        }
        QTest::addRow("%s, Spring Boot 2.7", qPrintable(name)) << int(i) << 0;
        QTest::addRow("%s, Spring Boot 3", qPrintable(name)) << int(i) << 1;
    }
}

void TestKeyPlaces::keyWhereTheTextPutsItGivesThePassword_data()
{
    addCaseRows(false, true);
}

// The pool logs in with exactly the password that was encrypted.
void TestKeyPlaces::keyWhereTheTextPutsItGivesThePassword()
{
    QFETCH(int, index);
    QFETCH(int, boot);
    const KeyPlaceCase& each = cases[index];
    if (each.place == KeyPlace::EnvironmentVariable || each.place == KeyPlace::JvmOption)
        QVERIFY2(!each.scriptLine.isEmpty(), qPrintable(each.texts.apart));
    const PoolOutcome& outcome = each.delivered[size_t(boot)];
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    QVERIFY(outcome.filter);
    QVERIFY2(outcome.password == QString::fromLatin1(each.password.toUtf8().toHex()),
             qPrintable(describe(outcome) + QStringLiteral("\n") + each.texts.configuration +
                        QStringLiteral("\n") + each.texts.apart));
}

void TestKeyPlaces::withoutTheKeyThePoolFails_data()
{
    addCaseRows(true, true);
}

// The key came from where the text put it: without it, the pool has no key that opens the
// password (the placeholder unfilled, its built-in key, or no file) and does not start.
void TestKeyPlaces::withoutTheKeyThePoolFails()
{
    QFETCH(int, index);
    QFETCH(int, boot);
    const PoolOutcome& outcome = cases[index].withheld[size_t(boot)];
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    QVERIFY(outcome.filter);
    QVERIFY2(outcome.password.startsWith(QLatin1String("failed:")), qPrintable(describe(outcome)));
}

void TestKeyPlaces::snippetHoldsNoKeyKeptApart_data()
{
    addCaseRows(false, false);
}

// Read as the check page reads it: the configuration holds the key only when it is kept there,
// and no password when the separate file has it.
void TestKeyPlaces::snippetHoldsNoKeyKeptApart()
{
    QFETCH(int, index);
    const KeyPlaceCase& each = cases[index];
    const QString& text = each.texts.configuration;
    QString error;
    const std::optional<PoolSettings> settings =
        readPoolSettings(text, targetFormat(each.target), &error);
    QVERIFY2(settings, qPrintable(error + QLatin1Char('\n') + text));
    QVERIFY(settings->filterOn);
    // The typed password is nowhere: only its encryption is given out.
    QVERIFY(!text.contains(each.password));
    QVERIFY(!each.texts.apart.contains(each.password));

    switch (each.place) {
    case KeyPlace::ConfigFile:
        QVERIFY(settings->key);
        QCOMPARE(settings->key->value, each.publicKey);
        QVERIFY(each.texts.apart.isEmpty());
        break;
    case KeyPlace::EnvironmentVariable:
        QVERIFY(settings->key);
        QCOMPARE(settings->key->value,
                 QStringLiteral("${%1}").arg(QLatin1String(PublicKeyVariable)));
        break;
    case KeyPlace::JvmOption:
        QVERIFY(!settings->key);
        break;
    case KeyPlace::SeparateFile:
        QVERIFY(!settings->key);
        QVERIFY(settings->configFile);
        QCOMPARE(*settings->configFile, QStringLiteral("file://") + each.separateFile);
        QVERIFY2(!settings->password, qPrintable(text));
        QVERIFY(!text.contains(each.encryptedPassword));
        break;
    }
    if (each.place == KeyPlace::ConfigFile) {
        QVERIFY(settings->password);
        QCOMPARE(settings->password->value, each.encryptedPassword);
        return;
    }
    QVERIFY2(!text.contains(each.publicKey), qPrintable(text));
    QVERIFY(each.texts.apart.contains(each.publicKey));
    if (each.place != KeyPlace::SeparateFile) {
        QVERIFY(settings->password);
        QCOMPARE(settings->password->value, each.encryptedPassword);
    }
}

void TestKeyPlaces::checkReadsWhatIsWritten_data()
{
    addCaseRows(false, false);
}

// The 检查 page reads each place as the pool does: given the key as the user would give it
// there (the variable's value typed as the key given apart, the option's line pasted beside,
// the separate file in place), it decrypts with that key; without it, it does not.
void TestKeyPlaces::checkReadsWhatIsWritten()
{
    QFETCH(int, index);
    const KeyPlaceCase& each = cases[index];
    const ConfigFormat format = targetFormat(each.target);
    QString text = each.texts.configuration;
    CheckInputs inputs;
    SettingSource expectedSource = SettingSource::Configuration;
    switch (each.place) {
    case KeyPlace::ConfigFile:
        break;
    case KeyPlace::EnvironmentVariable:
        inputs.keyApart = each.publicKey;
        expectedSource = SettingSource::KeyApart;
        break;
    case KeyPlace::JvmOption: {
        const QStringList lines = each.texts.apart.split(QLatin1Char('\n'));
        const auto java = std::find_if(lines.cbegin(), lines.cend(), [](const QString& line) {
            return line.startsWith(QLatin1String("java "));
        });
        QVERIFY2(java != lines.cend(), qPrintable(each.texts.apart));
        text = *java + QLatin1Char('\n') + text;
        expectedSource = SettingSource::JvmOption;
        break;
    }
    case KeyPlace::SeparateFile: {
        QFile file(each.separateFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(each.texts.apart.toUtf8());
        expectedSource = SettingSource::ConfigFile;
        break;
    }
    }

    ConfigFindings findings = checkConfiguration(text, format, inputs);
    QVERIFY2(
        findings.verdict == ConfigVerdict::Decrypts,
        qPrintable(findingLines(findings, {}).join(QLatin1Char('\n')) + QLatin1Char('\n') + text));
    QCOMPARE(findings.decrypted, each.password.toUtf8());
    QCOMPARE(findings.keySource, expectedSource);
    // The last line says what the place protects: only a key in the configuration is there
    // for whoever reads the configuration.
    const QString note = findingLines(findings, {}).last();
    QCOMPARE(note, schemeNote(expectedSource));
    QCOMPARE(note.contains(QStringLiteral("都写在配置里")), each.place == KeyPlace::ConfigFile);

    // Without the key where the text put it: the placeholder stays unfilled, the pool's own
    // key does not open the password, the file is not there.
    if (each.place == KeyPlace::ConfigFile)
        return;
    if (each.place == KeyPlace::SeparateFile)
        QVERIFY(QFile::remove(each.separateFile));
    findings = checkConfiguration(each.texts.configuration, format, CheckInputs());
    QVERIFY2(findings.verdict != ConfigVerdict::Decrypts,
             qPrintable(findingLines(findings, {}).join(QLatin1Char('\n'))));
}

void TestKeyPlaces::unwritablePlacesGiveAProblem_data()
{
    QTest::addColumn<PoolTarget>("target");
    QTest::addColumn<KeyPlace>("place");
    QTest::addColumn<QString>("publicKey");
    QTest::addColumn<QString>("separateFile");

    const QString key = QStringLiteral("MFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBAM3RSQK5xiXlnFbbz/"
                                       "kJkh3bwJpKjHAhCMcrqu7yIe/1ZZWJjN7fc1Ev9nW"
                                       "sqY1LzivUEir8RpTpE1+gvyhUZoMCAwEAAQ==");
    // Paths the pool would not find, or would cut short at ';'.
    const QList<std::pair<const char*, QString>> paths{
        {"relative path", QStringLiteral("decrypt.properties")},
        {"relative path up", QStringLiteral("../etc/decrypt.properties")},
        {"empty path", QString()},
        {"';' in the path", QStringLiteral("/etc/druid;x/decrypt.properties")},
        {"line break in the path", QStringLiteral("/etc/druid/\ndecrypt.properties")},
    };
    // Keys that a shell line or a JVM option could not hold safely.
    const QList<std::pair<const char*, QString>> keys{
        {"quote in the key", key + QStringLiteral("'; rm -rf ~; '")},
        {"blank in the key", QStringLiteral("MFww DQYJ")},
        {"command in the key", QStringLiteral("$(id)")},
        {"double quote in the key", QStringLiteral("MFww\"x")},
        {"non-ASCII key", QStringLiteral("密钥")},
        {"empty key", QString()},
    };
    for (const PoolTarget target : poolTargets()) {
        const QByteArray targetName = poolFormat(target);
        // Only Spring Boot fills a placeholder from the environment.
        if (!keyPlaces(target).contains(KeyPlace::EnvironmentVariable))
            QTest::addRow("%s, environment variable", targetName.constData())
                << target << KeyPlace::EnvironmentVariable << key
                << QStringLiteral("/etc/druid/decrypt.properties");
        for (const auto& [name, path] : paths) {
            QTest::addRow("%s, %s", targetName.constData(), name)
                << target << KeyPlace::SeparateFile << key << path;
        }
        for (const KeyPlace place : keyPlaces(target)) {
            if (place != KeyPlace::EnvironmentVariable && place != KeyPlace::JvmOption)
                continue;
            for (const auto& [name, badKey] : keys) {
                QTest::addRow("%s, %s, %s", targetName.constData(), placeTag(place), name)
                    << target << place << badKey << QStringLiteral("/etc/druid/decrypt.properties");
            }
        }
    }
}

void TestKeyPlaces::unwritablePlacesGiveAProblem()
{
    QFETCH(PoolTarget, target);
    QFETCH(KeyPlace, place);
    QFETCH(QString, publicKey);
    QFETCH(QString, separateFile);
    const PoolConfigurationTexts texts = poolConfiguration(
        target, place, publicKey, QStringLiteral("bQNsJdrBAj8gzQLIDIdfJnEoR+ISYXYS"), separateFile);
    QCOMPARE(texts.configuration, QString());
    QCOMPARE(texts.apart, QString());
    QVERIFY(!texts.problem.isEmpty());
}

QTEST_GUILESS_MAIN(TestKeyPlaces)
#include "tst_keyplaces.moc"
