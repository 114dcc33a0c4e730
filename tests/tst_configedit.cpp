/*
 * Tests the in-place editing of configuration files that replaces a plain database password with
 * an encrypted one and sets up its decryption. Before the first test, initTestCase encrypts one
 * password, edits the fixture files for the places the key can be kept, and asks the real pool in
 * one batch what it makes of the results. The tests with an index column then look up those stored
 * cases and decisions, so they depend on that setup having filled them. The remaining tests call
 * the editor themselves on short or generated texts and mostly compare the whole output.
 */
#include "ConfigEdit.h"
#include "ConfigFindings.h"
#include "KeyApartText.h"
#include "KeyPlace.h"
#include "PasswordEncryption.h"
#include "RealPoolDecision.h"
#include "RecordedKeySet.h"
#include "YamlEntries.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <array>

Q_DECLARE_METATYPE(KeyPlace)

// Real configuration files edited in place for each place the key can be kept: the real pool,
// set up from the written file as the application would set it up, logs in with the typed
// password; our own check decrypts it too; and the edit touches only the lines it should.

namespace {

// A password with a character beyond ASCII: each format must escape it its own way.
const QString TypedPassword = QStringLiteral("Kestrune-编辑-1");

// Gives an empty string when the file can't be opened, so a caller has to check for emptiness to
// tell a missing fixture from a failed edit; initTestCase does so.
QString fixtureText(const QString& name)
{
    // The two literals are joined at compile time, so KESTRUNE_FIXTURES has to be defined by the
    // build as a string literal, not as a bare path.
    QFile file(QStringLiteral(KESTRUNE_FIXTURES "/edit/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString keySetValue(const QString& name)
{
    return recordedKeySetValue(QStringLiteral("keyset-512-a.txt"), name);
}

// One file and one of its data sources, and what the edit is to touch in it: the lines of the
// old text that change or go (apart: with the separate file, which takes the password out),
// and the lines the text gains (fewer than none where lines go).
struct EditFixture
{
    // Becomes part of the test row's name together with the place's tag, so it has to be distinct
    // among the fixtures for a failing row to be found.
    const char* name;
    const char* file;
    ConfigFormat format;
    PoolTarget target;  // the places offered
    const char* pool;   // PoolDecryptDecision's format; nullptr where it sets up no such pool
    int dataSource;     // index among configDataSources
    // The file on disk is expected to have plain LF; initTestCase turns each LF into CR LF after
    // loading. A file already stored with CR LF would end up with a doubled CR.
    bool crlf;          // the file's lines ended with CR LF
    // Line numbers count from 1 and are listed in ascending order, since
    // onlyTheExpectedLinesChange sorts what it found and compares the lists directly.
    QList<int> touched; // old lines changed or removed
    QList<int> touchedApart;
    // Lines the new text has more than the old, by place (KeyPlace's order): the separate
    // file takes the password out, a map of connection properties has a line an entry.
    std::array<int, 4> gained;
    bool checked = true; // our check reads the data source (not dynamic-datasource's)
};

const QList<EditFixture>& fixtures()
{
    // One row a fixture: name, file, format, target, PoolDecryptDecision's format, data
    // source, CR LF, lines touched, lines touched with the separate file, lines gained.
    // clang-format off
    static const QList<EditFixture> all{
        {"boot yaml", "application.yml", ConfigFormat::Yaml, PoolTarget::SpringBootYaml,
         "boot-yaml", 0, false, {13, 15}, {13, 15}, {2, 2, 2, 1}},
        {"boot yaml crlf", "application.yml", ConfigFormat::Yaml, PoolTarget::SpringBootYaml,
         "boot-yaml", 0, true, {13, 15}, {13, 15}, {2, 2, 2, 1}},
        {"plain spring.datasource", "plain-datasource.yml", ConfigFormat::Yaml,
         PoolTarget::SpringBootYaml, "boot-yaml", 0, false, {6}, {6}, {2, 2, 2, 1}},
        {"boot yaml, config filter listed", "config-listed.yml", ConfigFormat::Yaml,
         PoolTarget::SpringBootYaml, "boot-yaml", 0, false, {6}, {6}, {1, 1, 1, 0}},
        {"boot properties", "application.properties", ConfigFormat::Properties,
         PoolTarget::SpringBootProperties, "boot-properties", 0, false, {5, 10, 11},
         {5, 10, 11}, {0, 0, 0, -1}},
        {"boot properties, connect-properties map", "connect-map.properties",
         ConfigFormat::Properties, PoolTarget::SpringBootProperties, "boot-properties", 0, false,
         {3}, {3}, {3, 3, 2, 1}},
        {"factory properties", "druid.properties", ConfigFormat::Properties,
         PoolTarget::DruidProperties, "druid-properties", 0, false, {5, 6}, {5, 6}, {1, 1, 1, 0}},
        {"spring xml", "applicationContext.xml", ConfigFormat::SpringXml,
         PoolTarget::SpringXmlBean, "spring-xml", 0, false, {13, 15, 16},
         {12, 13, 14, 15, 16}, {0, 0, 0, -3}},
        // PoolDecryptDecision reads Spring XML without namespaces, so p: attributes are ours
        // to check only.
        {"spring xml, p: attributes", "p-namespace.xml", ConfigFormat::SpringXml,
         PoolTarget::SpringXmlBean, nullptr, 0, false, {7}, {7}, {2, 2, 2, 1}},
        {"tomcat", "context.xml", ConfigFormat::TomcatXml, PoolTarget::TomcatJndiResource,
         "tomcat", 0, false, {8, 9}, {8, 9}, {2, 2, 2, 1}},
        {"dynamic master", "dynamic.yml", ConfigFormat::Yaml, PoolTarget::SpringBootYaml,
         nullptr, 0, false, {9, 12}, {9, 12}, {3, 3, 2, 1}, false},
        {"dynamic slave", "dynamic.yml", ConfigFormat::Yaml, PoolTarget::SpringBootYaml,
         nullptr, 1, false, {16, 17}, {16, 17}, {0, 0, 0, -1}, false},
    };
    // clang-format on
    return all;
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a place is added. The empty string after it serves only a value outside the enumeration.
const char* placeTag(KeyPlace place)
{
    switch (place) {
    case KeyPlace::ConfigFile:
        return "key in file";
    case KeyPlace::EnvironmentVariable:
        return "environment";
    case KeyPlace::JvmOption:
        return "jvm option";
    case KeyPlace::SeparateFile:
        return "separate file";
    }
    return "";
}

// One fixture edited for one place, and where its separate file is.
struct EditCase
{
    // Points into the static list of fixtures(), which owns the row.
    const EditFixture* fixture = nullptr;
    KeyPlace place = KeyPlace::ConfigFile;
    QString oldText;
    ConfigEdit edit;
    QString separateFile;
    PoolCase poolCase;
    // Position of this case in the batch given to poolDecisions, and so in each class path's list
    // of answers. It stays -1 for a fixture without a pool format, and addCaseRows leaves such
    // cases out when only pool cases are wanted.
    int poolIndex = -1;
};

// Splits at LF and drops one CR from the end of a line, so that texts with either line end compare
// alike; the line ends themselves are checked separately. A text that ends with a line end yields
// a last empty entry: "a\r\nb\r\n" gives "a", "b" and "".
QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

} // namespace

class TestConfigEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void realPoolLogsInWithThePassword_data();
    void realPoolLogsInWithThePassword();
    void onlyTheExpectedLinesChange_data();
    void onlyTheExpectedLinesChange();
    void ourCheckDecryptsTheEdit_data();
    void ourCheckDecryptsTheEdit();
    void dataSourcesAreListed_data();
    void dataSourcesAreListed();
    void noDataSourceGivesNothingToWrite_data();
    void noDataSourceGivesNothingToWrite();
    void smallTextsAreEditedExactly_data();
    void smallTextsAreEditedExactly();
    void separateFileTakesOnlyThePasswordOut_data();
    void separateFileTakesOnlyThePasswordOut();
    void otherConnectionPropertiesAndFiltersStay();
    void stoppedEditGivesNoText();
    void largeTextChangesOnlyItsLines();

private:
    // The first flag leaves out cases the real pool was not asked about, the second those whose
    // fixture our own check can't read. Called from the _data slots, which Qt Test runs after
    // initTestCase, when the cases exist.
    void addCaseRows(bool poolOnly, bool checkableOnly);

    // Holds the separate key files and deletes them when the test object goes. It has to be a
    // member: the files are read by the pool at the end of initTestCase and are still needed when
    // our own check runs later.
    QTemporaryDir folder;
    // The public key and the encrypted password come from one encryption in initTestCase, so they
    // belong together; the tests that compare against real values use this pair.
    QString publicKey;
    QString cipher;
    QList<EditCase> cases;
    QList<QList<PoolDecision>> decisions; // by class path: Spring Boot 2.7's, then 3's
};

// Does the costly work once for all tests. A failed check returns at once and Qt Test then skips
// the test functions, so they never run on a half-filled list of cases.
void TestConfigEdit::initTestCase()
{
    QVERIFY(folder.isValid());
    // The recorded private key encrypts, and the result brings the public key that decrypts, so no
    // test has to name a matching public key itself.
    const PasswordEncryption encryption =
        encryptWithPrivateKey(keySetValue(QStringLiteral("privateKey")), TypedPassword);
    QVERIFY2(encryption.outcome == PasswordEncryption::Outcome::Encrypted,
             qPrintable(encryption.detail));
    publicKey = encryption.publicKey;
    cipher = encryption.encryptedPassword;

    QList<PoolCase> poolCases;
    for (const EditFixture& fixture : fixtures()) {
        QString text = fixtureText(QLatin1String(fixture.file));
        // Without this check a missing fixture would show up later as an edit that found no data
        // source, which points at the wrong cause.
        QVERIFY2(!text.isEmpty(), fixture.file);
        if (fixture.crlf)
            text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        // One case for each place the target offers. The edits all start from the same text, so no
        // place sees the changes made for another.
        for (const KeyPlace place : keyPlaces(fixture.target)) {
            EditCase each;
            each.fixture = &fixture;
            each.place = place;
            each.oldText = text;
            // The last value, the path of the separate file, stays empty unless the key is kept
            // there.
            ConfigEditValues values{publicKey, cipher, place, {}};
            if (place == KeyPlace::SeparateFile) {
                // The number of cases so far makes the name unique, because one case is appended
                // at the end of each pass. With a shared name a later case would overwrite the
                // file an earlier edit refers to.
                each.separateFile =
                    folder.filePath(QStringLiteral("decrypt-%1.properties").arg(cases.size()));
                values.separateFile = each.separateFile;
                const KeyApartText apart =
                    keyApartText(place, publicKey, cipher, each.separateFile);
                QVERIFY2(apart.problem.isEmpty(), qPrintable(apart.problem));
                // The file object is local to this block, so its destructor flushes and closes the
                // file before the pool or our check reads it. The path in the edited text refers
                // to this very file.
                QFile file(each.separateFile);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(apart.text.toUtf8());
            }
            each.edit = editConfiguration(text, fixture.format, fixture.dataSource, values);
            // An empty text is how the editor reports that it could not edit; the reason is then
            // in problem and is shown with the fixture's name.
            QVERIFY2(
                !each.edit.text.isEmpty(),
                qPrintable(QLatin1String(fixture.name) + QLatin1String(": ") + each.edit.problem));
            if (fixture.pool) {
                PoolCase poolCase{fixture.pool, each.edit.text};
                // With the JVM option the edited file doesn't hold the key, so the pool has to be
                // given it as a system property, in the form name=value.
                if (place == KeyPlace::JvmOption)
                    poolCase.systemProperties = {QStringLiteral("druid.config.decrypt.key=") +
                                                 publicKey};
                // Taken before the append, so it is the index the new case is about to get.
                // Swapping the two lines would make each case read its neighbour's decision.
                each.poolIndex = int(poolCases.size());
                poolCases.append(poolCase);
            }
            cases.append(each);
        }
    }
    // Spring Boot fills ${DRUID_PUBLIC_KEY} from the JVM's environment; the other places never
    // name it, so the one key set serves all.
    qputenv(PublicKeyVariable, publicKey.toLatin1());
    // The answers are indexed first by class path, in the order given here, and then by poolIndex.
    // realPoolLogsInWithThePassword relies on Spring Boot 2's coming first and 3's second.
    decisions = poolDecisions(poolCases, {REFERENCE_BOOT2_CLASSPATH, REFERENCE_BOOT3_CLASSPATH});
    // Takes the key out of this process's environment again, so the later tests don't run with a
    // key they were not given. Nothing between setting and unsetting can return early.
    qunsetenv(PublicKeyVariable);
}

void TestConfigEdit::addCaseRows(bool poolOnly, bool checkableOnly)
{
    // The column's type has to match what is streamed into the rows, which is why the loop's
    // qsizetype is converted to int below.
    QTest::addColumn<int>("index");
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const EditCase& each = cases[i];
        if (poolOnly && each.poolIndex < 0)
            continue;
        if (checkableOnly && !each.fixture->checked)
            continue;
        QTest::addRow("%s, %s", each.fixture->name, placeTag(each.place)) << int(i);
    }
}

void TestConfigEdit::realPoolLogsInWithThePassword_data()
{
    addCaseRows(true, false);
}

// A row passes when the real pool, set up from the edited text, reports no error, has its filter
// and ends up with the very password that was encrypted. For the Spring Boot targets this has to
// hold under both class paths.
void TestConfigEdit::realPoolLogsInWithThePassword()
{
    QFETCH(int, index);
    const EditCase& each = cases[index];
    const bool springBoot = each.fixture->target == PoolTarget::SpringBootYaml ||
                            each.fixture->target == PoolTarget::SpringBootProperties;
    // Without Spring Boot the class path's Spring Boot makes no difference: one is enough.
    for (qsizetype boot = 0; boot < (springBoot ? 2 : 1); ++boot) {
        // value() gives a default-built decision when a list is shorter than expected, so a
        // missing answer doesn't read out of range.
        const PoolDecision decision = decisions.value(boot).value(each.poolIndex);
        QVERIFY2(decision.error.isEmpty() && decision.filter,
                 qPrintable(describe(decision) + QLatin1Char('\n') + each.edit.text));
        QCOMPARE(QString::fromUtf8(decision.password), TypedPassword);
    }
}

void TestConfigEdit::onlyTheExpectedLinesChange_data()
{
    addCaseRows(false, false);
}

// Checks the edit from both sides: the changes it reports must match the two texts, and the lines
// it doesn't report must be the same in both. Together these show that the preview leaves nothing
// out, since an unreported change would make the kept lines differ.
void TestConfigEdit::onlyTheExpectedLinesChange()
{
    QFETCH(int, index);
    const EditCase& each = cases[index];
    const QStringList oldLines = linesOf(each.oldText);
    const QStringList newLines = linesOf(each.edit.text);

    // Each change quotes its lines as the texts have them.
    QSet<int> changedOld;
    QSet<int> changedNew;
    for (const ConfigLineChange& change : each.edit.changes) {
        // Line numbers count from 1 and 0 means that the side has no such line: a changed line has
        // both numbers, an added one only the new, a removed one only the old. A change with
        // neither would say nothing.
        QVERIFY(change.oldLine > 0 || change.newLine > 0);
        if (change.oldLine > 0) {
            QCOMPARE(change.oldText, oldLines.value(change.oldLine - 1));
            changedOld.insert(change.oldLine);
        }
        if (change.newLine > 0) {
            QCOMPARE(change.newText, newLines.value(change.newLine - 1));
            changedNew.insert(change.newLine);
        }
    }
    // Every other line stays, unchanged and in order.
    QStringList keptOld;
    QStringList keptNew;
    for (qsizetype i = 0; i < oldLines.size(); ++i) {
        if (!changedOld.contains(int(i + 1)))
            keptOld.append(oldLines[i]);
    }
    for (qsizetype i = 0; i < newLines.size(); ++i) {
        if (!changedNew.contains(int(i + 1)))
            keptNew.append(newLines[i]);
    }
    QCOMPARE(keptNew, keptOld);

    const QList<int>& expected =
        each.place == KeyPlace::SeparateFile ? each.fixture->touchedApart : each.fixture->touched;
    QList<int> touched = changedOld.values();
    // QSet gives its values in no particular order, while the expected lists are ascending.
    std::sort(touched.begin(), touched.end());
    QCOMPARE(touched, expected);
    // Uses the place's enumerator as an index, so the enumeration has to run from 0 in the order
    // of the four numbers in each row. A negative result means that more lines went than came.
    QCOMPARE(newLines.size() - oldLines.size(), each.fixture->gained[int(each.place)]);

    // The text's line ends, on new lines too.
    QCOMPARE(each.edit.text.count(QLatin1String("\r\n")),
             each.fixture->crlf ? each.edit.text.count(QLatin1Char('\n')) : 0);
    QVERIFY(!each.edit.text.contains(TypedPassword));
    // With the separate file the encrypted password belongs in that file, so it must not be in the
    // edited text either. For the other places it has to be there, so the search is given a text
    // that doesn't occur and that part of the condition holds by itself.
    QVERIFY2(!each.edit.text.contains(QLatin1String("plain-secret")) &&
                 !each.edit.text.contains(each.place == KeyPlace::SeparateFile
                                              ? cipher
                                              : QStringLiteral("no such text")),
             qPrintable(each.edit.text));
}

void TestConfigEdit::ourCheckDecryptsTheEdit_data()
{
    addCaseRows(false, true);
}

// Runs our own check on the edited text, also for fixtures the pool could not be asked about. It
// must not only accept the file but recover the typed password.
void TestConfigEdit::ourCheckDecryptsTheEdit()
{
    QFETCH(int, index);
    const EditCase& each = cases[index];
    CheckInputs inputs;
    // The key given apart stands for the environment's and the JVM option's.
    if (each.place == KeyPlace::EnvironmentVariable || each.place == KeyPlace::JvmOption)
        inputs.keyApart = publicKey;
    // For the separate file no key is given apart: the check has to find it through the path in
    // the edited text, in the file that initTestCase wrote.
    const ConfigFindings findings =
        checkConfiguration(each.edit.text, each.fixture->format, inputs);
    QVERIFY2(findings.verdict == ConfigVerdict::Decrypts,
             qPrintable(findings.reason + QLatin1Char('\n') + each.edit.text));
    QCOMPARE(QString::fromUtf8(findings.decrypted), TypedPassword);
}

void TestConfigEdit::dataSourcesAreListed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<ConfigFormat>("format");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("starter") << "application.yml" << ConfigFormat::Yaml
                             << QStringList{"spring.datasource.druid"} << QList<int>{12};
    QTest::newRow("starter properties") << "application.properties" << ConfigFormat::Properties
                                        << QStringList{"spring.datasource.druid"} << QList<int>{9};
    // The order matters as well as the names: a data source's position in this list is the index
    // that editConfiguration takes. So 0 is master and 1 is slave_1, as the two dynamic rows in
    // fixtures() have it.
    QTest::newRow("dynamic") << "dynamic.yml" << ConfigFormat::Yaml
                             << QStringList{"spring.datasource.dynamic.datasource.master",
                                            "spring.datasource.dynamic.datasource.slave_1"}
                             << QList<int>{6, 13};
    QTest::newRow("factory") << "druid.properties" << ConfigFormat::Properties
                             << QStringList{"DruidDataSourceFactory"} << QList<int>{2};
    QTest::newRow("spring xml") << "applicationContext.xml" << ConfigFormat::SpringXml
                                << QStringList{"dataSource"} << QList<int>{8};
    QTest::newRow("tomcat") << "context.xml" << ConfigFormat::TomcatXml
                            << QStringList{"jdbc/orders"} << QList<int>{3};
}

// Finding the expected sources must also leave the error empty; noDataSourceGivesNothingToWrite
// checks the opposite, that an empty list comes with an error.
void TestConfigEdit::dataSourcesAreListed()
{
    QFETCH(QString, file);
    QFETCH(ConfigFormat, format);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, lines);
    QString error;
    const QList<ConfigDataSource> found = configDataSources(fixtureText(file), format, &error);
    QStringList foundNames;
    QList<int> foundLines;
    for (const ConfigDataSource& dataSource : found) {
        foundNames.append(dataSource.name);
        foundLines.append(dataSource.line);
    }
    QCOMPARE(foundNames, names);
    QCOMPARE(foundLines, lines);
    QVERIFY(error.isEmpty());
}

void TestConfigEdit::noDataSourceGivesNothingToWrite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ConfigFormat>("format");
    QTest::newRow("properties") << "server.port=8080\nspring.application.name=x\n"
                                << ConfigFormat::Properties;
    QTest::newRow("yaml") << "server:\n  port: 8080\nspring:\n  application:\n    name: x\n"
                          << ConfigFormat::Yaml;
    // A spring.datasource with a password is not enough: the type names another pool, so there is
    // nothing to edit here.
    QTest::newRow("yaml, another pool's type")
        << "spring:\n  datasource:\n    type: com.zaxxer.hikari.HikariDataSource\n"
           "    password: x\n"
        << ConfigFormat::Yaml;
    QTest::newRow("spring xml")
        << "<beans><bean id=\"d\" class=\"com.zaxxer.hikari.HikariDataSource\"/></beans>"
        << ConfigFormat::SpringXml;
    QTest::newRow("tomcat") << "<Context><Resource name=\"jdbc/x\" "
                               "factory=\"org.apache.tomcat.jdbc.pool.DataSourceFactory\"/>"
                               "</Context>"
                            << ConfigFormat::TomcatXml;
    // This row and the next two can't be parsed: a list that is never closed, tags that don't
    // match, and a Unicode escape without hex digits. They must end the same way as a readable
    // file without a data source, with a reason and no text.
    QTest::newRow("yaml not read") << "a: [b\n" << ConfigFormat::Yaml;
    QTest::newRow("xml not read") << "<beans><bean></beans>" << ConfigFormat::SpringXml;
    QTest::newRow("properties not read") << "spring.datasource.druid.password=\\uZZZZ\n"
                                         << ConfigFormat::Properties;
}

// Listing and editing have to agree: where the list is empty, index 0 is already out of range, and
// the edit must give a problem with neither text nor changes, so that a caller has nothing to
// write.
void TestConfigEdit::noDataSourceGivesNothingToWrite()
{
    QFETCH(QString, text);
    QFETCH(ConfigFormat, format);
    QString error;
    QVERIFY(configDataSources(text, format, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    const ConfigEdit edit =
        editConfiguration(text, format, 0, {publicKey, cipher, KeyPlace::ConfigFile, {}});
    QVERIFY(edit.text.isEmpty());
    QVERIFY(edit.changes.isEmpty());
    QVERIFY(!edit.problem.isEmpty());
}

// Ways of writing a setting, each edited where it is written; the key and cipher are stand-ins,
// which the edit copies as they are.
void TestConfigEdit::smallTextsAreEditedExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ConfigFormat>("format");
    QTest::addColumn<int>("dataSource");
    QTest::addColumn<QString>("expected");
    const QString boot = QStringLiteral("spring:\n  datasource:\n    druid:\n");
    // The new settings follow the file's own style, full dotted keys, and come after the data
    // source's last line. The comment behind the password stays, though the quotes around the
    // value change.
    QTest::newRow("yaml dotted keys at the top")
        << "spring.datasource.druid.password: 'old'  # old\n"
           "spring.datasource.druid.url: x\n"
        << ConfigFormat::Yaml << 0
        << "spring.datasource.druid.password: \"CIPHER\"  # old\n"
           "spring.datasource.druid.url: x\n"
           "spring.datasource.druid.connection-properties: \"config.decrypt=true;"
           "config.decrypt.key=KEY\"\n"
           "spring.datasource.druid.filter.config.enabled: true\n";
    // The password has no characters of its own to replace, so the value goes in before the comma.
    // New entries are put before the closing brace, and the nested filter map has to be in flow
    // style too.
    QTest::newRow("yaml flow map with an empty value")
        << boot + "      {password: , filters: stat}\n"
        << ConfigFormat::Yaml << 0
        << boot + "      {password: \"CIPHER\", filters: stat, connection-properties: "
                  "\"config.decrypt=true;config.decrypt.key=KEY\", filter: {config: {enabled: "
                  "true}}}\n";
    // Here the druid key has no value and the text stops right after its colon, so a line end must
    // be written before the map can be filled in. The password is replaced where it stands, beside
    // druid and not under it.
    QTest::newRow("yaml empty map value, no line end at the end")
        << "spring:\n  datasource:\n    dynamic:\n      datasource:\n        b:\n"
           "          password: x\n          druid:"
        << ConfigFormat::Yaml << 0
        << "spring:\n  datasource:\n    dynamic:\n      datasource:\n        b:\n"
           "          password: \"CIPHER\"\n          druid:\n"
           "            connection-properties:\n"
           "              config.decrypt: \"true\"\n"
           "              config.decrypt.key: \"KEY\"\n"
           "            filters: \"config\"\n";
    // The config.file line goes, config.decrypt is changed where it stands, and the key is added
    // after the map's last entry. The password is new and is written beside druid. Seven lines
    // become eight: one removed, two added.
    QTest::newRow("dynamic map of connection properties with old entries")
        << "spring.datasource.dynamic.datasource.m:\n  druid:\n    connection-properties:\n"
           "      config.file: file:///old\n      config.decrypt: false\n"
           "      druid.stat.mergeSql: true\n    filters: stat\n"
        << ConfigFormat::Yaml << 0
        << "spring.datasource.dynamic.datasource.m:\n  druid:\n    connection-properties:\n"
           "      config.decrypt: \"true\"\n"
           "      druid.stat.mergeSql: true\n"
           "      config.decrypt.key: \"KEY\"\n"
           "    filters: \"stat,config\"\n"
           "  password: \"CIPHER\"\n";
    // The map is spread over keys with a common prefix, so the missing key becomes a line of its
    // own under that prefix, directly after the map's last entry. The unrelated mergeSql entry is
    // left alone.
    QTest::newRow("starter connect-properties map")
        << "spring.datasource.druid.password=old\n"
           "spring.datasource.druid.connect-properties.druid.stat.mergeSql=true\n"
           "spring.datasource.druid.connect-properties.config.decrypt=false\n"
        << ConfigFormat::Properties << 0
        << "spring.datasource.druid.password=CIPHER\n"
           "spring.datasource.druid.connect-properties.druid.stat.mergeSql=true\n"
           "spring.datasource.druid.connect-properties.config.decrypt=true\n"
           "spring.datasource.druid.connect-properties.config.decrypt.key=KEY\n"
           "spring.datasource.druid.filter.config.enabled=true\n";
    // The filter is turned on twice, by the list and by the switch. The edit keeps the list and
    // sets the switch to false, which leaves one place that turns it on.
    QTest::newRow("starter with config listed and the switch on too")
        << "spring.datasource.druid.filters=config\n"
           "spring.datasource.druid.filter.config.enabled=true\n"
           "spring.datasource.druid.connection-properties=config.decrypt=true\n"
        << ConfigFormat::Properties << 0
        << "spring.datasource.druid.filters=config\n"
           "spring.datasource.druid.filter.config.enabled=false\n"
           "spring.datasource.druid.connection-properties=config.decrypt=true;"
           "config.decrypt.key=KEY\n"
           "spring.datasource.druid.password=CIPHER\n";
    // The filter's config entry is plain text, so there is no map to put the switch into. The edit
    // has to give up with an empty text instead of overwriting what is there; the next row does
    // the same for connection properties written as one text.
    QTest::newRow("yaml text where a map is to be added")
        << boot + "      password: old\n      filter:\n        config: on\n"
        << ConfigFormat::Yaml << 0 << QString();
    QTest::newRow("dynamic connection properties as one text")
        << "spring:\n  datasource:\n    dynamic:\n      datasource:\n        m:\n"
           "          druid:\n            connection-properties: a=b\n"
        << ConfigFormat::Yaml << 0 << QString();
    // Each bird takes two UTF-16 units in a QString but is one character to YAML. Positions
    // counted in characters would be two short after this name, and the password would be replaced
    // at the wrong place. The byte order mark must stay in front.
    QTest::newRow("yaml byte order mark, crlf, characters beyond the BMP")
        << QStringLiteral("\uFEFFspring:\r\n  datasource:\r\n    druid:\r\n      name: \"🐦🐦\"\r\n"
                          "      password: old\r\n")
        << ConfigFormat::Yaml << 0
        << QStringLiteral("\uFEFFspring:\r\n  datasource:\r\n    druid:\r\n      name: \"🐦🐦\"\r\n"
                          "      password: \"CIPHER\"\r\n      connection-properties: "
                          "\"config.decrypt=true;config.decrypt.key=KEY\"\r\n      filter:\r\n"
                          "        config:\r\n          enabled: true\r\n");
    // The value is the bar and the indented line below it. Both have to go, or the old password
    // would be left behind as a stray line.
    QTest::newRow("yaml block scalar password")
        << boot + "      password: |\n        old\n      url: x\n"
        << ConfigFormat::Yaml << 0
        << boot + "      password: \"CIPHER\"\n      url: x\n      connection-properties: "
                  "\"config.decrypt=true;config.decrypt.key=KEY\"\n      filter:\n"
                  "        config:\n          enabled: true\n";
    QTest::newRow("properties key continued and escaped")
        << "spring.datasource.druid.pass\\\n    w\\u006Frd : old\\\n  er\n"
        << ConfigFormat::Properties << 0
        << "spring.datasource.druid.pass\\\n    w\\u006Frd : CIPHER\n"
           "spring.datasource.druid.connection-properties=config.decrypt=true;"
           "config.decrypt.key=KEY\n"
           "spring.datasource.druid.filter.config.enabled=true\n";
    // The missing line end is added before the new setting, as CR LF like the others. Empty
    // filters become "config" without a leading comma, and the password keeps its blank as
    // separator.
    QTest::newRow("properties without a last line end, empty filters")
        << "url=x\r\nfilters=\r\npassword old" << ConfigFormat::Properties << 0
        << "url=x\r\nfilters=config\r\npassword CIPHER\r\n"
           "connectionProperties=config.decrypt=true;config.decrypt.key=KEY\r\n";
    // Keys without a separator need one written, or the value would run into the key.
    QTest::newRow("properties keys alone")
        << "url=x\nfilters\npassword\n"
        << ConfigFormat::Properties << 0
        << "url=x\nfilters=config\npassword=CIPHER\n"
           "connectionProperties=config.decrypt=true;config.decrypt.key=KEY\n";
    // The last backslash would join the next line to the value of name. The edit therefore adds a
    // line end and then an empty line, which ends the continuation: name stays "a" and the new
    // setting is read as its own key.
    QTest::newRow("properties ending in a continuation")
        << "password=old\nfilters=stat\nname=a\\" << ConfigFormat::Properties << 0
        << "password=CIPHER\nfilters=stat,config\nname=a\\\n\n"
           "connectionProperties=config.decrypt=true;config.decrypt.key=KEY\n";
    // With no property to take the indentation from, the new ones stand four columns further in
    // than the bean, at six blanks, before its closing tag.
    QTest::newRow("spring bean with no property")
        << "<beans>\n  <bean id=\"d\" class=\"com.alibaba.druid.pool.DruidDataSource\">\n"
           "  </bean>\n</beans>\n"
        << ConfigFormat::SpringXml << 0
        << "<beans>\n  <bean id=\"d\" class=\"com.alibaba.druid.pool.DruidDataSource\">\n"
           "      <property name=\"password\" value=\"CIPHER\"/>\n"
           "      <property name=\"connectionProperties\" value=\"config.decrypt=true;"
           "config.decrypt.key=KEY\"/>\n"
           "      <property name=\"filters\" value=\"config\"/>\n  </bean>\n</beans>\n";
    // Index 1 must pick bean b and leave bean a with its old password. The connection properties
    // are extended inside the value element, with the existing &lt; kept escaped and a semicolon
    // put between the old entry and the new ones.
    QTest::newRow("second of two beans, escaped")
        << "<beans>\n<bean id=\"a\" class=\"com.alibaba.druid.pool.DruidDataSource\">\n"
           "  <property name=\"password\" value=\"a\"/>\n</bean>\n"
           "<bean id=\"b\" class=\"com.alibaba.druid.pool.DruidDataSource\">\n"
           "  <property name=\"password\" value=\"b&amp;\"/>\n"
           "  <property name=\"filters\" value=\"stat\"/>\n"
           "  <property name=\"connectionProperties\"><value>x=&lt;1</value></property>\n"
           "</bean>\n</beans>\n"
        << ConfigFormat::SpringXml << 1
        << "<beans>\n<bean id=\"a\" class=\"com.alibaba.druid.pool.DruidDataSource\">\n"
           "  <property name=\"password\" value=\"a\"/>\n</bean>\n"
           "<bean id=\"b\" class=\"com.alibaba.druid.pool.DruidDataSource\">\n"
           "  <property name=\"password\" value=\"CIPHER\"/>\n"
           "  <property name=\"filters\" value=\"stat,config\"/>\n"
           "  <property name=\"connectionProperties\"><value>x=&lt;1;config.decrypt=true;"
           "config.decrypt.key=KEY</value></property>\n"
           "</bean>\n</beans>\n";
    // Settings written as attributes are changed there, but this bean also has a property element,
    // so the missing setting is added as another one after it. The next row has no such element
    // and gets further p: attributes instead, aligned with the last one.
    QTest::newRow("spring bean p: attributes")
        << "<beans xmlns:p=\"http://www.springframework.org/schema/p\">\n"
           "  <bean id=\"d\" class=\"com.alibaba.druid.pool.DruidDataSource\" p:password=\"old\"\n"
           "        p:filters=\"stat\" p:url-ref=\"url\">\n"
           "    <property name=\"username\" value=\"sa\"/>\n  </bean>\n</beans>\n"
        << ConfigFormat::SpringXml << 0
        << "<beans xmlns:p=\"http://www.springframework.org/schema/p\">\n"
           "  <bean id=\"d\" class=\"com.alibaba.druid.pool.DruidDataSource\" "
           "p:password=\"CIPHER\"\n"
           "        p:filters=\"stat,config\" p:url-ref=\"url\">\n"
           "    <property name=\"username\" value=\"sa\"/>\n"
           "    <property name=\"connectionProperties\" value=\"config.decrypt=true;"
           "config.decrypt.key=KEY\"/>\n  </bean>\n</beans>\n";
    QTest::newRow("spring bean of p: attributes alone")
        << "<beans xmlns:p=\"http://www.springframework.org/schema/p\">\n"
           "  <bean id=\"d\" class=\"com.alibaba.druid.pool.DruidDataSource\"\n"
           "        p:url=\"x\"\n        p:password=\"old\"/>\n</beans>\n"
        << ConfigFormat::SpringXml << 0
        << "<beans xmlns:p=\"http://www.springframework.org/schema/p\">\n"
           "  <bean id=\"d\" class=\"com.alibaba.druid.pool.DruidDataSource\"\n"
           "        p:url=\"x\"\n        p:password=\"CIPHER\"\n"
           "        p:connectionProperties=\"config.decrypt=true;config.decrypt.key=KEY\"\n"
           "        p:filters=\"config\"/>\n</beans>\n";
    // The password keeps its single quotes. The added attributes stay on the same line, since that
    // is how the element is written.
    QTest::newRow("tomcat attributes on one line")
        << "<Context><Resource name=\"r\" "
           "factory=\"com.alibaba.druid.pool.DruidDataSourceFactory\" "
           "password='old'/></Context>"
        << ConfigFormat::TomcatXml << 0
        << "<Context><Resource name=\"r\" "
           "factory=\"com.alibaba.druid.pool.DruidDataSourceFactory\" "
           "password='CIPHER' connectionProperties=\"config.decrypt=true;config.decrypt.key=KEY\" "
           "filters=\"config\"/></Context>";
}

void TestConfigEdit::smallTextsAreEditedExactly()
{
    QFETCH(QString, text);
    QFETCH(ConfigFormat, format);
    QFETCH(int, dataSource);
    QFETCH(QString, expected);
    const ConfigEdit edit = editConfiguration(
        text, format, dataSource,
        {QStringLiteral("KEY"), QStringLiteral("CIPHER"), KeyPlace::ConfigFile, {}});
    // The whole text is compared, so a change to blanks, quotes or line ends fails as well. For
    // the rows that can't be edited the expected text is empty.
    QCOMPARE(edit.text, expected);
}

// With the separate file the password goes, and only it: the lines after it stay, whatever
// the way it is written.
void TestConfigEdit::separateFileTakesOnlyThePasswordOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ConfigFormat>("format");
    QTest::addColumn<QString>("expected");
    const QString boot = QStringLiteral("spring:\n  datasource:\n    druid:\n");
    // Has to name the same path as DefaultSeparateFilePath, which the test hands to the editor; if
    // that constant changes, this literal has to follow.
    const QString connection = QStringLiteral("config.file=file:///etc/druid/decrypt.properties");
    // The password has no value, and an empty line follows. Only the password's own line may go;
    // taking the empty line for part of the value would remove one line too many.
    QTest::newRow("yaml empty value")
        << boot + "      password:\n\n      url: x\n"
        << ConfigFormat::Yaml
        << boot + "\n      url: x\n      connection-properties: \"" + connection +
               "\"\n      filter:\n        config:\n          enabled: true\n";
    QTest::newRow("yaml block scalar")
        << boot + "      password: >-\n        old\n      url: x\n"
        << ConfigFormat::Yaml
        << boot + "      url: x\n      connection-properties: \"" + connection +
               "\"\n      filter:\n        config:\n          enabled: true\n";
    // In a flow map the password is emptied and its entry stays, unlike the block style rows
    // above, where the line goes.
    QTest::newRow("yaml flow map")
        << boot + "      {password: old, url: x}\n"
        << ConfigFormat::Yaml
        << boot + "      {password: \"\", url: x, connection-properties: \"" + connection +
               "\", filter: {config: {enabled: true}}}\n";
    // The value runs over two lines of the file and both go. Removing the first alone would leave
    // "d" behind as a key of its own.
    QTest::newRow("properties continued")
        << "password=ol\\\n  d\nurl=x\nfilters=stat\n"
        << ConfigFormat::Properties
        << "url=x\nfilters=stat,config\nconnectionProperties=" + connection + "\n";
    // The attribute goes together with one of the blanks around it, so p:url follows the class
    // with a single blank. The new property takes the indentation of the one already there.
    QTest::newRow("spring bean p: attribute")
        << "<beans><bean id=\"d\" class=\"com.alibaba.druid.pool.DruidDataSource\" "
           "p:password=\"old\" p:url=\"x\">\n"
           "  <property name=\"filters\" value=\"stat\"/>\n</bean></beans>"
        << ConfigFormat::SpringXml
        << "<beans><bean id=\"d\" class=\"com.alibaba.druid.pool.DruidDataSource\" "
           "p:url=\"x\">\n"
           "  <property name=\"filters\" value=\"stat,config\"/>\n"
           "  <property name=\"connectionProperties\" value=\"" +
               connection + "\"/>\n</bean></beans>";
}

// The key and the cipher are passed in as usual, but no expected text contains them: with this
// place the edited file refers to the path only.
void TestConfigEdit::separateFileTakesOnlyThePasswordOut()
{
    QFETCH(QString, text);
    QFETCH(ConfigFormat, format);
    QFETCH(QString, expected);
    const ConfigEdit edit =
        editConfiguration(text, format, 0,
                          {QStringLiteral("KEY"), QStringLiteral("CIPHER"), KeyPlace::SeparateFile,
                           QString::fromLatin1(DefaultSeparateFilePath)});
    QCOMPARE(edit.text, expected);
}

// What the data source had besides the decryption stays: other connection properties, other
// filters; an old key, switch or config.file is replaced, not left beside the new.
void TestConfigEdit::otherConnectionPropertiesAndFiltersStay()
{
    // Of the four connection properties three concern the decryption, with old values. They are
    // dropped, mergeSql stays, and the new switch and key follow it; config.file is not written
    // again, because the key is now in the file itself.
    const QString text =
        QStringLiteral("url=jdbc:h2:mem:x\npassword=old\nfilters=stat,wall\n"
                       "connectionProperties=config.decrypt=false;druid.stat.mergeSql=true;"
                       "config.decrypt.key=OLD;config.file=file:///old\n");
    const ConfigEdit edit = editConfiguration(text, ConfigFormat::Properties, 0,
                                              {publicKey, cipher, KeyPlace::ConfigFile, {}});
    QCOMPARE(edit.text, QStringLiteral("url=jdbc:h2:mem:x\npassword=") + cipher +
                            QStringLiteral("\nfilters=stat,wall,config\n"
                                           "connectionProperties=druid.stat.mergeSql=true;"
                                           "config.decrypt=true;config.decrypt.key=") +
                            publicKey + QLatin1Char('\n'));
    // Edited again, nothing more changes: config is listed once.
    const ConfigEdit again = editConfiguration(edit.text, ConfigFormat::Properties, 0,
                                               {publicKey, cipher, KeyPlace::ConfigFile, {}});
    // The second edit must recognise its own output. If it added to the lists without looking,
    // filters would end in "config,config" and a preview would show changes where there are none.
    QCOMPARE(again.text, edit.text);
    QVERIFY(again.changes.isEmpty());
}

void TestConfigEdit::stoppedEditGivesNoText()
{
    // The stop is requested before the edit starts, so the result doesn't depend on timing. The
    // fixture is one that can be edited, which makes the stop the reason for the empty text.
    CheckStop stop;
    stop.request();
    const ConfigEdit edit =
        editConfiguration(fixtureText(QStringLiteral("application.yml")), ConfigFormat::Yaml, 0,
                          {publicKey, cipher, KeyPlace::ConfigFile, {}}, &stop);
    QVERIFY(edit.text.isEmpty());
}

// A file near the size limit with the data source among tens of thousands of other settings:
// the preview lists the data source's lines, no more.
void TestConfigEdit::largeTextChangesOnlyItsLines()
{
    QString text;
    // Both %1 are filled with the same number. The lines grow from 22 to 30 characters, so passing
    // a million characters takes about 34,000 of them.
    for (int i = 0; text.size() < 1000 * 1000; ++i)
        text += QStringLiteral("app.setting.%1=value %1\n").arg(i);
    // Half the size usually falls inside a line, so the search moves on to the next line end and
    // one past it. The two settings are thus inserted at the start of a line and split none.
    const qsizetype middle = text.indexOf(QLatin1Char('\n'), text.size() / 2) + 1;
    text.insert(middle, QStringLiteral("password=old\nfilters=stat\n"));
    // The number of line ends before the insertion is the number of complete lines before it; the
    // password is on the line after those.
    const int passwordLine = int(text.left(middle).count(QLatin1Char('\n'))) + 1;
    const ConfigEdit edit = editConfiguration(text, ConfigFormat::Properties, 0,
                                              {publicKey, cipher, KeyPlace::ConfigFile, {}});
    QVERIFY2(edit.problem.isEmpty(), qPrintable(edit.problem));
    // One change each for the password, the filters and the added connection properties, in the
    // order of the text. A comparison that lost its place among so many lines would report far
    // more.
    QCOMPARE(edit.changes.size(), 3);
    QCOMPARE(edit.changes[0].oldLine, passwordLine);
    QCOMPARE(edit.changes[0].newText, QStringLiteral("password=") + cipher);
    QCOMPARE(edit.changes[1].oldLine, passwordLine + 1);
    QCOMPARE(edit.changes[1].newText, QStringLiteral("filters=stat,config"));
    // 0 marks a line that only the new text has. It is the last one, and as the text ends with a
    // line end, the number of line ends is also that line's number.
    QCOMPARE(edit.changes[2].oldLine, 0);
    // The factory's file is all one data source: the setting added goes at its end.
    QCOMPARE(edit.changes[2].newLine, int(edit.text.count(QLatin1Char('\n'))));
    QVERIFY(edit.changes[2].newText.startsWith(QLatin1String("connectionProperties=")));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestConfigEdit)
#include "tst_configedit.moc"
