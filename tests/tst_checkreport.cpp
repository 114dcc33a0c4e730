/*
 * Runs whole configuration texts through checkConfiguration and checkReport and compares what
 * comes out with expected levels, codes and line numbers. The texts are templates into which one
 * recorded key pair and one cipher are filled, so whether a password decrypts depends on real key
 * material. The expected password enters only at the report stage, which lets one set of findings
 * serve several reports. A second table holds texts that are refused while being read, and there
 * the report must open with an error naming the cause.
 */
#include "CheckReport.h"
#include "ConfigFindings.h"
#include "ConfigFormat.h"
#include "ReadProblem.h"
#include "RecordedKeySet.h"

#include <QFile>
#include <QTest>

// Qt Test stores table cells as QVariant, so the enum must be a registered metatype for addColumn
// and QFETCH to carry it.
Q_DECLARE_METATYPE(ConfigFormat)

namespace {

QString keySetValue(const QString& name)
{
    // Both keys have to come from the set that made Cipher. With another set, the rows that expect
    // "decrypts" would fail.
    return recordedKeySetValue(QStringLiteral("keyset-512-a.txt"), name);
}

// keyset-512-a's private key encrypted "Kestrune-check-1".
const QString Cipher = QStringLiteral("oBtgMyMmRojR7B4RLOYCYu9jNjJY+EFYkG9/T6czURGt2CmZkzFME9r+"
                                      "EneO3liN0Tmf2B7nCkpdmwYSwuQYrQ==");

// %K the public key, %P the private key, %C the cipher.
QString filled(const char* text)
{
    // A marker may stand several times or not at all. The cipher goes in last, so its characters
    // are never searched for markers.
    return QString::fromUtf8(text)
        .replace(QLatin1String("%K"), keySetValue(QStringLiteral("publicKey")))
        .replace(QLatin1String("%P"), keySetValue(QStringLiteral("privateKey")))
        .replace(QLatin1String("%C"), Cipher);
}

// "level code line" of each finding but the scheme's note, which every report ends with.
QStringList described(const ConfigCheckReport& report)
{
    QStringList lines;
    for (const ConfigFinding& finding : report.findings) {
        if (finding.code != QLatin1String("scheme"))
            lines.append(QStringLiteral("%1 %2 %3")
                             .arg(levelName(finding.level), finding.code)
                             .arg(finding.line));
    }
    return lines;
}

} // namespace

class TestCheckReport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds a table by name: the function's name plus "_data". Rename both together, or
    // the test runs without its rows.
    void findingsPointAtTheirLines_data();
    void findingsPointAtTheirLines();
    void expectedPasswordIsComparedNotShown();
    void readProblemsAreNamed_data();
    void readProblemsAreNamed();
};

void TestCheckReport::findingsPointAtTheirLines_data()
{
    QTest::addColumn<ConfigFormat>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("configuresPool");
    QTest::addColumn<QStringList>("expected");

    const auto row = [](const char* name, ConfigFormat format, const char* text, bool pool,
                        QStringList expected) {
        QTest::newRow(name) << format << filled(text) << pool << expected;
    };
    // Lines are counted as they stand in the file: comment, blank line and the continued
    // connectionProperties (5 and 6) all count, which puts the password on 7.
    row("properties that decrypt", ConfigFormat::Properties,
        "# the pool\nurl=jdbc:h2:mem:a\n\nfilters=stat,config\n"
        "connectionProperties=config.decrypt=true;\\\n  config.decrypt.key=%K\npassword=%C\n",
        true, {"note decrypts 7"});
    row("private key as the key", ConfigFormat::Properties,
        "filters=config\npassword=%C\nconnectionProperties=config.decrypt=true;"
        "config.decrypt.key=%P\n",
        true, {"error cannot-decrypt 3", "error private-key-as-public-key 3"});
    // The four characters in front change the cipher, so the right key no longer opens it. The key
    // itself is in order, and the error stays on the password's line.
    row("cipher of another key", ConfigFormat::Properties,
        "filters=config\nconnectionProperties=config.decrypt=true;config.decrypt.key=%K\n"
        "password=bQNs%C\n",
        true, {"error cannot-decrypt 3"});
    row("filter off", ConfigFormat::Properties,
        "filters=stat,wall\nconnectionProperties=config.decrypt=true;config.decrypt.key=%K\n"
        "password=%C\n",
        true, {"error decryption-off 3", "error filter-off 1"});
    // Only the value "yes" is wrong here: filter and key are both present, yet decryption counts
    // as off.
    row("switch off", ConfigFormat::Properties,
        "password=%C\nfilters=config\nconnectionProperties=config.decrypt=yes;"
        "config.decrypt.key=%K\n",
        true, {"error decryption-off 1", "error decrypt-switch-off 3"});
    row("default key", ConfigFormat::Properties,
        "filters=config\nconnectionProperties=config.decrypt=true\npassword=%C\n", true,
        {"error cannot-decrypt 3", "note setting-source 0", "error default-key 2"});
    // The same code as in the "filter off" row, but as a note: a plain password needs no
    // decryption.
    row("a plain password, nothing encrypted", ConfigFormat::Properties,
        "filters=stat\nusername=app\npassword=secret\n", true, {"note decryption-off 3"});
    row("Spring XML of other beans", ConfigFormat::SpringXml,
        "<beans>\n  <bean id=\"clock\" class=\"java.time.Clock\"/>\n</beans>\n", false,
        {"note no-data-source 0"});
    row("no pool at all", ConfigFormat::Properties, "server.port=8080\nlogging.level.root=info\n",
        false, {"note no-password 0"});
    // Here filter.config.enabled turns the filter on, with no "filters" list at all.
    row("YAML starter that decrypts", ConfigFormat::Yaml,
        "spring:\n  datasource:\n    druid:\n      password: %C\n"
        "      filter:\n        config:\n          enabled: true\n"
        "      connection-properties: config.decrypt=true;config.decrypt.key=%K\n",
        true, {"note decrypts 4"});
    row("YAML switch as a bare false", ConfigFormat::Yaml,
        "spring:\n  datasource:\n    druid:\n      password: %C\n"
        "      filters: config\n      connect-properties:\n"
        "        config.decrypt: off\n        config.decrypt.key: %K\n",
        true, {"error decryption-off 4", "error yaml-boolean 7"});
    row("YAML map under connection-properties", ConfigFormat::Yaml,
        "spring:\n  datasource:\n    druid:\n      password: %C\n"
        "      filters: config\n      connection-properties:\n"
        "        config.decrypt: true\n        config.decrypt.key: %K\n",
        true, {"error decryption-off 4", "error connection-properties-as-map 7"});
    row("YAML key given twice", ConfigFormat::Yaml,
        "spring:\n  datasource:\n    druid:\n      password: a\n\n      password: b\n", true,
        {"error duplicate-key 6"});
    row("Spring XML bean", ConfigFormat::SpringXml,
        "<beans>\n  <bean id=\"ds\" class=\"com.alibaba.druid.pool.DruidDataSource\">\n"
        "    <property name=\"filters\" value=\"config\"/>\n"
        "    <property name=\"connectionProperties\"\n"
        "              value=\"config.decrypt=true;config.decrypt.key=%P\"/>\n"
        "    <property name=\"password\">\n      <value>%C</value>\n    </property>\n"
        "  </bean>\n</beans>\n",
        true, {"error cannot-decrypt 5", "error private-key-as-public-key 5"});
    row("Tomcat resource, filter off", ConfigFormat::TomcatXml,
        "<Context>\n\n  <Resource name=\"jdbc/a\"\n"
        "    factory=\"com.alibaba.druid.pool.DruidDataSourceFactory\"\n"
        "    filters=\"stat\" connectionProperties=\"config.decrypt=true;config.decrypt.key=%K\"\n"
        "    password=\"%C\"/>\n</Context>\n",
        true, {"error decryption-off 6", "error filter-off 6"});
}

// Each finding carries the line to look at: the password for the verdict, the setting at fault
// for a trap, the second of two keys given twice.
void TestCheckReport::findingsPointAtTheirLines()
{
    QFETCH(ConfigFormat, format);
    QFETCH(QString, text);
    QFETCH(bool, configuresPool);
    QFETCH(QStringList, expected);

    // The empty second argument means no password to compare with, so no match or mismatch finding
    // joins the expected lists.
    const ConfigCheckReport report = checkReport(checkConfiguration(text, format), {});
    QCOMPARE(described(report), expected);
    QCOMPARE(report.configuresPool, configuresPool);
    // described() leaves this note out, so its place at the end is checked here on its own.
    QCOMPARE(report.findings.last().code, QStringLiteral("scheme"));
    // The page's lines are the report's.
    QCOMPARE(findingLines(checkConfiguration(text, format), {}), reportLines(report));
}

void TestCheckReport::expectedPasswordIsComparedNotShown()
{
    const QString text =
        filled("filters=config\nconnectionProperties=config.decrypt=true;config.decrypt.key=%K\n"
               "password=%C\n");
    // Checked once and reported twice: the two reports can differ only through the expected
    // password.
    const ConfigFindings findings = checkConfiguration(text, ConfigFormat::Properties);
    const ConfigCheckReport same = checkReport(findings, QStringLiteral("Kestrune-check-1"));
    QCOMPARE(described(same).mid(0, 2),
             QStringList({"note decrypts 3", "note password-matches 3"}));
    const ConfigCheckReport other = checkReport(findings, QStringLiteral("Kestrune-check-2"));
    QCOMPARE(described(other).mid(0, 2),
             QStringList({"note decrypts 3", "error password-mismatch 3"}));
    // The two passwords differ only in their last digit, so the shared beginning finds either of
    // them in a message.
    for (const ConfigFinding& finding : same.findings + other.findings)
        QVERIFY2(!finding.message.contains(QLatin1String("Kestrune-check")),
                 qPrintable(finding.message));
}

void TestCheckReport::readProblemsAreNamed_data()
{
    QTest::addColumn<ConfigFormat>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("line");

    // Each level is indented two spaces more than the one before, so the 60 keys nest instead of
    // repeating one another.
    QString deepYaml;
    for (int level = 0; level < 60; ++level)
        deepYaml += QString(level * 2, QLatin1Char(' ')) + QStringLiteral("k:\n");
    // The tags are never closed. The depth must be noticed on the way down, before the missing end
    // tags could make the text "malformed".
    QString deepXml = QStringLiteral("<beans>\n");
    for (int level = 0; level < 300; ++level)
        deepXml += QStringLiteral("<a>");
    // The loop includes its upper bound, which gives 100,001 settings, k0 to k100000, with no key
    // repeated.
    QString manyProperties;
    for (int i = 0; i <= 100'000; ++i)
        manyProperties += QStringLiteral("k%1=v\n").arg(i);
    // Eleven short lines that grow tenfold each: a holds 10 items, b stands for 100, and k for
    // 10^11. The first arg fills both %1 markers, the second the ten %2 markers.
    QString bomb = QStringLiteral("a: &a [x, x, x, x, x, x, x, x, x, x]\n");
    for (char name = 'b'; name <= 'k'; ++name)
        bomb += QStringLiteral("%1: &%1 [*%2, *%2, *%2, *%2, *%2, *%2, *%2, *%2, *%2, *%2]\n")
                    .arg(QLatin1Char(name))
                    .arg(QLatin1Char(char(name - 1)));

    QTest::newRow("YAML nested too deep") << ConfigFormat::Yaml << deepYaml << "too-deep" << 0;
    QTest::newRow("XML nested too deep") << ConfigFormat::SpringXml << deepXml << "too-deep" << 0;
    QTest::newRow("too many settings")
        << ConfigFormat::Properties << manyProperties << "too-many-settings" << 0;
    QTest::newRow("alias bomb") << ConfigFormat::Yaml << bomb << "alias-bomb" << 0;
    QTest::newRow("YAML not well formed")
        << ConfigFormat::Yaml << QStringLiteral("a: b\n  c: [d\n") << "malformed" << 2;
    QTest::newRow("XML not well formed")
        << ConfigFormat::SpringXml << QStringLiteral("<beans>\n<bean>\n</beans>\n") << "malformed"
        << 3;
    // This is well-formed YAML. It is refused for its tag, so it has a code of its own.
    QTest::newRow("a tag Spring Boot cannot build")
        << ConfigFormat::Yaml << QStringLiteral("a: b\nc: !!java.util.Date x\n") << "spring-refuses"
        << 2;
}

// A text that cannot be read gets one error: what kept it from being read, and where.
void TestCheckReport::readProblemsAreNamed()
{
    QFETCH(ConfigFormat, format);
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(int, line);

    const ConfigFindings findings = checkConfiguration(text, format);
    const ConfigCheckReport report = checkReport(findings, {});
    QCOMPARE(report.findings.first().code, code);
    QCOMPARE(report.findings.first().level, FindingLevel::Error);
    QCOMPARE(report.findings.first().line, line);
    // The reason kept in the findings must lead to the same code as the report built from them.
    QCOMPARE(readProblemOf(findings.reason).code, code);
}

// No window is needed, so a core application is enough.
QTEST_GUILESS_MAIN(TestCheckReport)
#include "tst_checkreport.moc"
