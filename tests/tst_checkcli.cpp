/*
 * Runs the built command line checker as a separate process and holds its exit status, stdout and
 * stderr against what is expected. runCheck starts the program and returns a CheckRun; codesOf
 * then reads finding codes from the text output, while jsonOf, jsonPaths and jsonFindings take the
 * JSON report apart. Most tests are a pair: a _data method fills a table, and its namesake runs
 * once for each row. Status 0 means that no error was found, 1 that a finding is an error, 2 that
 * input could not be read or the usage was wrong. Fixtures are only read; files made by a test go
 * to a temporary folder.
 */
#include "CheckReport.h"
#include "ConfigFileRead.h"
#include "ConfigFindings.h"
#include "ConfigFormat.h"
#include "RecordedKeySet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// The password the fixtures in cli/ encrypt; the tests look for every piece of it.
const QString FixturePassword = QStringLiteral("Zq7#vW2pX9");

QString fixture(const QString& name)
{
    // The macro has to be a string literal: the compiler joins it with the slash before
    // QStringLiteral makes one string of both.
    return QStringLiteral(KESTRUNE_FIXTURES "/") + name;
}

QByteArray fixtureBytes(const QString& name)
{
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One value of a recorded key set ("privateKey", "publicKey" or "password").
QString keySetValue(const QString& set, const QString& name)
{
    return recordedKeySetValue(set, name);
}

// What one run left behind. The statuses the tests expect are 0, 1 and 2, so the initial -1
// matches none of them.
struct CheckRun
{
    // False when the program could not be started or was killed at the time limit. The other
    // members then say little: the output is only what was written until then.
    bool finished = false;
    // -1 stands for a crash. Read it together with finished, since a program that never started
    // need not show as -1.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built program. Generous bounds: a run under Wine on a loaded machine takes seconds.
CheckRun runCheck(const QStringList& arguments, const QStringList& environment = {},
                  const QString& workingFolder = {})
{
    QProcess process;
    // setProcessEnvironment replaces the whole environment, so the test's own is taken as the
    // base; the program may need parts of it to start at all. The given entries are added to it or
    // replace inherited ones.
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : environment) {
        // Only the first '=' divides, so a value may hold more of them, as Base64 padding does.
        // "KESTRUNE_TEST_KEY=x" divides at 17: the name is the first 17 characters, the value what
        // follows from 18. "NAME=" sets the variable to an empty value, which is not the same as
        // leaving it unset.
        const qsizetype at = variable.indexOf(QLatin1Char('='));
        variables.insert(variable.left(at), variable.mid(at + 1));
    }
    process.setProcessEnvironment(variables);
    // Without a folder the program works in the one the test was started in. A row that names a
    // relative path needs its own folder here.
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral(KESTRUNE_CHECK_BINARY), arguments);
    CheckRun run;
    // Waiting also collects both output channels into QProcess's buffers, so a program that prints
    // much is not held up by a full pipe.
    run.finished = process.waitForFinished(60'000);
    // A program that hangs, for example on a FIFO, must cost one failed test and not the whole
    // test run. The second wait lets the kill take effect before status and output are read below.
    if (!run.finished) {
        process.kill();
        process.waitForFinished(10'000);
    }
    // After a crash the exit code has no meaning, and it could look like one of the expected
    // statuses by chance.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Read as UTF-8 on every platform, so the program is held to that encoding: the Chinese
    // summary the tests compare would not match otherwise.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
#ifdef Q_OS_WIN
    // A console program's text ends its lines with CR LF there.
    run.out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    run.err.replace(QLatin1String("\r\n"), QLatin1String("\n"));
#endif
    return run;
}

// The codes at the ends of the finding lines, in order.
QStringList codesOf(const QString& output)
{
    // Anchored to the end of the line, so brackets inside a message are not taken for the code:
    // "path:9: error: say [x] here [some-code]" gives "some-code" alone. Lines without a code,
    // such as the summary, add nothing. A CR left at the end would defeat the anchor, which is one
    // more reason for runCheck to remove it.
    static const QRegularExpression code(QStringLiteral("\\[([a-z0-9-]+)\\]$"));
    QStringList codes;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = code.match(line);
        if (match.hasMatch())
            codes.append(match.captured(1));
    }
    return codes;
}

// Output that is no JSON object gives an empty object and a warning instead of a failure here. The
// caller's comparisons then fail, and the warning in the log tells why.
QJsonObject jsonOf(const CheckRun& run)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qWarning("not a JSON object: %s", qPrintable(error.errorString()));
    return document.object();
}

// The files of a JSON report, by the paths it gives.
QStringList jsonPaths(const QJsonObject& report)
{
    // The report's order is kept because callers compare it too. An entry without a path stays in
    // the list as an empty string, so it cannot go unnoticed.
    QStringList paths;
    for (const QJsonValue& file : report.value(QStringLiteral("files")).toArray())
        paths.append(file.toObject().value(QStringLiteral("path")).toString());
    return paths;
}

// Every finding of a JSON report's file, the file's own first, as the lines list them.
QJsonArray jsonFindings(const QJsonObject& file)
{
    // The file's own findings have to come before those of its data sources:
    // jsonReportIsTheLinesReport rebuilds the text output from this list and compares it line by
    // line.
    QJsonArray findings = file.value(QStringLiteral("findings")).toArray();
    for (const QJsonValue& source : file.value(QStringLiteral("dataSources")).toArray()) {
        for (const QJsonValue& finding :
             source.toObject().value(QStringLiteral("findings")).toArray())
            findings.append(finding);
    }
    return findings;
}

// Makes the parent folders as needed and replaces an existing file. Callers wrap it in QVERIFY, so
// a failed preparation is not mistaken for a wrong answer of the program.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // Closed by its destructor on return, so the bytes are flushed before the caller starts the
    // program that reads them.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// kestrune-check, run as a build or a hook runs it: what it finds in files and folders, what it
// prints, and the status it ends with.
class TestCheckCli : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a table with its test by name alone, so the two must be renamed together.
    void filesAreChecked_data();
    void filesAreChecked();
    void findingsPointAtTheirLines_data();
    void findingsPointAtTheirLines();
    void whatThePageFindsIsPrinted_data();
    void whatThePageFindsIsPrinted();
    void unreadFilesEndWithTwo_data();
    void unreadFilesEndWithTwo();
    void wrongUsageEndsWithTwo_data();
    void wrongUsageEndsWithTwo();
    void helpAndVersion();
    void jsonReportIsTheLinesReport();
    void quietLeavesNotesOutOfTheLinesOnly();
    void folderWalkFindsThePoolsFiles_data();
    void folderWalkFindsThePoolsFiles();
    void noSecretInAnyOutput_data();
    void noSecretInAnyOutput();
};

// The codes of a row are the ones it insists on, not a full list. The status has to agree with the
// levels printed as well, so a fixture that gains an error finding needs its status changed here
// from 0 to 1.
void TestCheckCli::filesAreChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("codes"); // each among the findings

    const QStringList none;
    const QString password = QStringLiteral("KESTRUNE_TEST_PASSWORD");
    const QString key = QStringLiteral("KESTRUNE_TEST_KEY");
    // Has to belong to the key pair that encrypted the password in cli/key-apart.properties, since
    // a row below expects that file to decrypt with it.
    const QString publicKey = keySetValue(QStringLiteral("keyset-512-a.txt"), "publicKey");
    QTest::newRow("decrypts") << QStringList{fixture("cli/decrypts.properties")} << none << 0
                              << QStringList{"decrypts", "scheme"};
    QTest::newRow("continued lines, escapes")
        << QStringList{fixture("check/continued-lines.properties")} << none << 0
        << QStringList{"decrypts"};
    QTest::newRow("Spring XML with a props block")
        << QStringList{fixture("check/props-block.xml")} << none << 0 << QStringList{"decrypts"};
    QTest::newRow("YAML under a name that tells nothing")
        << QStringList{fixture("cli/pool-settings.conf")} << none << 0 << QStringList{"decrypts"};
    // A failure and its cause are separate findings. This row and the next ask for both, while the
    // cipher of another key is asked only for the failure.
    QTest::newRow("private key as the key")
        << QStringList{fixture("check/private-key-as-key.properties")} << none << 1
        << QStringList{"cannot-decrypt", "private-key-as-public-key"};
    QTest::newRow("default key") << QStringList{fixture("check/default-key.properties")} << none
                                 << 1 << QStringList{"cannot-decrypt", "default-key"};
    QTest::newRow("cipher of another key") << QStringList{fixture("check/other-key.properties")}
                                           << none << 1 << QStringList{"cannot-decrypt"};
    QTest::newRow("decrypt switch missing")
        << QStringList{fixture("check/decrypt-switch-off.xml")} << none << 1
        << QStringList{"decryption-off", "decrypt-switch-off"};
    QTest::newRow("filter off") << QStringList{fixture("check/filter-off.properties")} << none << 1
                                << QStringList{"decryption-off", "filter-off"};
    QTest::newRow("connection properties as a map")
        << QStringList{fixture("check/connection-properties-map.yml")} << none << 1
        << QStringList{"connection-properties-as-map"};
    QTest::newRow("key file named") << QStringList{fixture("check/key-file.xml")} << none << 1
                                    << QStringList{"default-key", "key-file-ignored"};
    QTest::newRow("YAML Boolean as the switch")
        << QStringList{fixture("cli/yaml-boolean-switch.yml")} << none << 1
        << QStringList{"decryption-off", "yaml-boolean"};
    // Spring Boot refuses the file: nothing can be said of the pool.
    QTest::newRow("duplicate YAML key") << QStringList{fixture("cli/duplicate-key.yml")} << none
                                        << 1 << QStringList{"duplicate-key"};
    // Named, a file is checked whatever it holds, and says when it configures no pool.
    QTest::newRow("no data source in YAML")
        << QStringList{fixture("cli/not-pool.yml")} << none << 0 << QStringList{"no-data-source"};
    QTest::newRow("no data source in properties") << QStringList{fixture("cli/messages.properties")}
                                                  << none << 0 << QStringList{"no-data-source"};
    QTest::newRow("placeholder") << QStringList{fixture("check/placeholder.yml")} << none << 0
                                 << QStringList{"placeholder"};
    // The arguments carry the name of the variable, not the password; the environment column sets
    // its value.
    QTest::newRow("expected password matches")
        << QStringList{"--expect-password-from-env", password, fixture("cli/decrypts.properties")}
        << QStringList{password + '=' + FixturePassword} << 0
        << QStringList{"decrypts", "password-matches"};
    // Differs from the right password in the last character only, so comparing lengths or
    // beginnings would not be enough. The file still decrypts: the mismatch is an additional
    // finding, and it alone turns the status of the row above from 0 to 1.
    QTest::newRow("expected password differs")
        << QStringList{"--expect-password-from-env", password, fixture("cli/decrypts.properties")}
        << QStringList{password + "=Zq7#vW2pX8"} << 1
        << QStringList{"decrypts", "password-mismatch"};
    // This row and the two after it check the same file. Without a key from outside it ends with 1
    // and default-key; with the key from a variable or from a file it decrypts and ends with 0.
    QTest::newRow("key apart missing") << QStringList{fixture("cli/key-apart.properties")} << none
                                       << 1 << QStringList{"default-key"};
    QTest::newRow("key apart from the environment")
        << QStringList{"--key-from-env", key, fixture("cli/key-apart.properties")}
        << QStringList{key + '=' + publicKey} << 0 << QStringList{"decrypts"};
    QTest::newRow("key apart from a file, blank space around")
        << QStringList{"--key-file", fixture("cli/public-key.txt"),
                       fixture("cli/key-apart.properties")}
        << none << 0 << QStringList{"decrypts"};
    // The file that passes comes first, so a status taken from the first file alone would wrongly
    // be 0.
    QTest::newRow("one file fails, the run fails")
        << QStringList{fixture("cli/decrypts.properties"), fixture("check/other-key.properties")}
        << none << 1 << QStringList{"decrypts", "cannot-decrypt"};
}

void TestCheckCli::filesAreChecked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QStringList, codes);

    const CheckRun run = runCheck(arguments, environment);
    QVERIFY(run.finished);
    // QVERIFY2 instead of QCOMPARE, so that a wrong status is shown with everything the program
    // printed.
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
    // Findings, errors among them, belong on stdout. stderr stays empty even when the run ends
    // with 1.
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    // The row's codes are looked for in any order, and further codes may stand beside them.
    const QStringList found = codesOf(run.out);
    for (const QString& code : codes)
        QVERIFY2(found.contains(code), qPrintable(code + QStringLiteral(" not in\n") + run.out));
    // The exit status follows the levels printed.
    QCOMPARE(run.out.contains(QStringLiteral(": error: ")), exitCode == 1);
    // Only a mismatch is told; the match with another password is no finding.
    QVERIFY(!(found.contains("password-matches") && found.contains("password-mismatch")));
}

// The numbers are places in the fixtures: adding or removing a line above the setting in one of
// those files means changing the number here.
void TestCheckCli::findingsPointAtTheirLines_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("line"); // 0: the finding concerns no single line
    QTest::newRow("decrypts: the password") << "cli/decrypts.properties"
                                            << "decrypts" << 4;
    QTest::newRow("what the scheme protects") << "cli/decrypts.properties"
                                              << "scheme" << 0;
    QTest::newRow("cipher of another key: the password") << "check/other-key.properties"
                                                         << "cannot-decrypt" << 4;
    QTest::newRow("private key: the key") << "check/private-key-as-key.properties"
                                          << "private-key-as-public-key" << 3;
    QTest::newRow("default key: the switch") << "check/default-key.properties"
                                             << "default-key" << 2;
    QTest::newRow("YAML Boolean: the switch") << "cli/yaml-boolean-switch.yml"
                                              << "yaml-boolean" << 9;
    QTest::newRow("map under connection-properties: its setting")
        << "check/connection-properties-map.yml"
        << "connection-properties-as-map" << 10;
    QTest::newRow("key given twice: the second") << "cli/duplicate-key.yml"
                                                 << "duplicate-key" << 7;
}

// Each line names the file and the line to mend, as a compiler's does.
void TestCheckCli::findingsPointAtTheirLines()
{
    QFETCH(QString, file);
    QFETCH(QString, code);
    QFETCH(int, line);
    const QString path = fixture(file);
    const CheckRun run = runCheck({path});
    QVERIFY(run.finished);
    const QString place = QDir::toNativeSeparators(path) +
                          (line > 0 ? ':' + QString::number(line) : QString()) +
                          QStringLiteral(": ");
    // The path is escaped because its dots, and backslashes on Windows, would be read as pattern
    // syntax. The multiline option lets ^ and $ match at every line of the output, and as the dot
    // does not cross a line break, place and code must stand on the same line. The level is left
    // open, since only the place is tested here.
    const QRegularExpression wanted(QLatin1Char('^') + QRegularExpression::escape(place) +
                                        QStringLiteral("(error|warning|note): .+ \\[") + code +
                                        QStringLiteral("\\]$"),
                                    QRegularExpression::MultilineOption);
    QVERIFY2(wanted.match(run.out).hasMatch(),
             qPrintable(place + code + QStringLiteral(" not in\n") + run.out));
}

// The rows come from a listing of the folder, so a new fixture with one of these three endings is
// tested without a row being written for it. Other files there, such as the .key files, are left
// out.
void TestCheckCli::whatThePageFindsIsPrinted_data()
{
    QTest::addColumn<QString>("file");
    const QDir check(fixture(QStringLiteral("check")));
    for (const QString& name :
         check.entryList({"*.properties", "*.yml", "*.xml"}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << check.filePath(name);
    // Two more from cli/, which the listing does not reach: one repeats a key, the other has an
    // ending that tells no format.
    QTest::newRow("duplicate-key.yml") << fixture(QStringLiteral("cli/duplicate-key.yml"));
    QTest::newRow("pool-settings.conf") << fixture(QStringLiteral("cli/pool-settings.conf"));
}

// Each file's findings are the 检查 page's report of it, read and told apart as the page does:
// the same lines, levels, codes and line numbers, in the same order.
void TestCheckCli::whatThePageFindsIsPrinted()
{
    QFETCH(QString, file);
    // The expected report is made in this process by calling the checking functions directly. The
    // test therefore does not say which findings are right, only that the program prints what
    // these functions give.
    const ConfigFileText read = readConfigFile(file);
    QVERIFY(read.ok);
    // Told from the text and the bare file name, without the folder, and passed to both the check
    // and the report so that the two work on the same format.
    const ConfigFormat format = detectConfigFormat(read.text, QFileInfo(file).fileName());
    const ConfigCheckReport report =
        checkReport(checkConfiguration(read.text, format), QString(), read.encoding, format);

    const CheckRun run = runCheck({QStringLiteral("--json"), file});
    QVERIFY(run.finished);
    const QJsonArray files = jsonOf(run).value(QStringLiteral("files")).toArray();
    QCOMPARE(files.size(), 1);
    const QJsonObject printed = files.first().toObject();
    const QJsonArray sources = printed.value(QStringLiteral("dataSources")).toArray();
    // A file named though it configures no pool (a properties XML for config.file) says so.
    if (!report.configuresPool) {
        // The single finding hangs on the file, not on a data source, and is no error, so the
        // status is 0. There is no data source to compare, hence the early return.
        const QJsonArray own = printed.value(QStringLiteral("findings")).toArray();
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.first().toObject().value(QStringLiteral("code")).toString(),
                 QStringLiteral("no-data-source"));
        QCOMPARE(sources.size(), 0);
        QCOMPARE(run.exitCode, 0);
        return;
    }
    // Once a pool is configured, the findings are all filed under its one data source and the
    // file's own list stays empty.
    QCOMPARE(printed.value(QStringLiteral("findings")).toArray().size(), 0);
    QCOMPARE(sources.size(), 1);
    const QJsonObject source = sources.first().toObject();
    QCOMPARE(source.value(QStringLiteral("verdict")).toString(), verdictCode(report.verdict));
    const QJsonArray findings = source.value(QStringLiteral("findings")).toArray();
    // Has to come before the loop: a failed QCOMPARE leaves the test, so the loop cannot index
    // past the end of report.findings.
    QCOMPARE(findings.size(), report.findings.size());
    for (qsizetype i = 0; i < findings.size(); ++i) {
        const QJsonObject finding = findings[i].toObject();
        const ConfigFinding& expected = report.findings[i];
        // The default of -1 makes a missing line number fail. With the usual default of 0 it would
        // pass for a finding that concerns no single line.
        QCOMPARE(finding.value(QStringLiteral("line")).toInt(-1), expected.line);
        QCOMPARE(finding.value(QStringLiteral("level")).toString(), levelName(expected.level));
        QCOMPARE(finding.value(QStringLiteral("code")).toString(), expected.code);
        QCOMPARE(finding.value(QStringLiteral("message")).toString(), expected.message);
    }
    // One finding at the error level is enough for 1; warnings and notes alone leave the status at
    // 0.
    QCOMPARE(run.exitCode,
             std::any_of(report.findings.cbegin(), report.findings.cend(),
                         [](const ConfigFinding& f) { return f.level == FindingLevel::Error; })
                 ? 1
                 : 0);
}

void TestCheckCli::unreadFilesEndWithTwo_data()
{
    // A keyword that unreadFilesEndWithTwo turns into a real path. "missing" has no branch there:
    // its path is simply never created.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::newRow("missing") << "missing"
                             << "unreadable";
    QTest::newRow("over 1 MiB") << "large"
                                << "too-large";
#ifdef Q_OS_UNIX
    QTest::newRow("a file taken for a folder") << "file as folder"
                                               << "unreadable";
    // Opened for reading, a FIFO with no writer would hold the program for ever.
    QTest::newRow("FIFO with no writer") << "fifo"
                                         << "unreadable";
    QTest::newRow("FIFO in a folder") << "fifo in folder"
                                      << "unreadable";
    // Reading /dev/zero to its end would never finish, so the program has to give up on it without
    // trying to read it whole.
    QTest::newRow("endless device") << "device"
                                    << "unreadable";
#endif
}

void TestCheckCli::unreadFilesEndWithTwo()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString path = folder.filePath(QStringLiteral("application.properties"));
    if (kind == QLatin1String("large")) {
        // One byte more than the limit, the smallest size that is too large. A line of '#' is a
        // comment in a properties file, so nothing but the size is at fault.
        QVERIFY(writeFile(path, QByteArray(ConfigFileLimit + 1, '#')));
    } else if (kind == QLatin1String("file as folder")) {
        // The file exists, but the slash at the end asks for a folder of that name, which the
        // system cannot resolve. The slash is expected again in the path printed.
        path = fixture(QStringLiteral("cli/decrypts.properties/"));
    } else if (kind.startsWith(QLatin1String("fifo"))) {
#ifdef Q_OS_UNIX
        // Mode 0600 lets the owner read it, so a refusal is due to its being a FIFO and not to
        // missing rights.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    }
    // In the folder row the program gets the folder and has to come upon the FIFO by itself; the
    // finding is still expected under the FIFO's own path. In the other rows both are the same.
    const QString named = kind == QLatin1String("fifo in folder") ? folder.path() : path;

    // Beside a file that checks well: the run still ends with 2, and reports both.
    const CheckRun run = runCheck({named, fixture(QStringLiteral("cli/decrypts.properties"))});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    // The unread file is named first, so its line has to open the output, without a line number,
    // as nothing in it was read.
    const QString line = QDir::toNativeSeparators(path) + QStringLiteral(": error: ");
    QVERIFY2(run.out.startsWith(line), qPrintable(run.out));
    QVERIFY2(run.out.section(QLatin1Char('\n'), 0, 0).endsWith('[' + code + ']'),
             qPrintable(run.out));
    // The second file is still checked after the first one failed.
    QVERIFY(codesOf(run.out).contains(QStringLiteral("decrypts")));
    // The summary counts the unread file among the two and its failure as the one error. A folder
    // that was named is not counted itself.
    QVERIFY2(run.out.contains(QStringLiteral("检查了 2 个文件：1 个错误")), qPrintable(run.out));
}

void TestCheckCli::wrongUsageEndsWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("named"); // what the message names
    const QString file = fixture(QStringLiteral("cli/decrypts.properties"));
    // No row sets this variable. It must not be set where the tests run either, because runCheck
    // passes that environment on.
    const QString unset = QStringLiteral("KESTRUNE_TEST_UNSET_VARIABLE");
    QTest::newRow("unknown option") << QStringList{"--bogus", file} << QStringList{} << "--bogus";
    QTest::newRow("unknown short option") << QStringList{"-x", file} << QStringList{} << "-x";
    QTest::newRow("no path") << QStringList{"--json"} << QStringList{} << "文件或文件夹";
    // The option stands last, so no argument is left that could serve as its value.
    QTest::newRow("option without its value")
        << QStringList{file, "--key-file"} << QStringList{} << "--key-file";
    QTest::newRow("expected password's variable unset")
        << QStringList{"--expect-password-from-env", unset, file} << QStringList{} << unset;
    // An empty variable is refused just as an unset one is. "NAME=" makes runCheck set it to an
    // empty value, so it does exist in this row.
    QTest::newRow("expected password's variable empty")
        << QStringList{"--expect-password-from-env", "KESTRUNE_TEST_EMPTY", file}
        << QStringList{"KESTRUNE_TEST_EMPTY="} << "KESTRUNE_TEST_EMPTY";
    QTest::newRow("key's variable unset")
        << QStringList{"--key-from-env", unset, file} << QStringList{} << unset;
    // The variable is set, yet the pair of options is refused: the key may come from one place
    // only.
    QTest::newRow("key given twice")
        << QStringList{"--key-from-env", "KESTRUNE_TEST_KEY", "--key-file",
                       fixture("cli/public-key.txt"), file}
        << QStringList{"KESTRUNE_TEST_KEY=x"} << "--key-file";
    QTest::newRow("key file missing")
        << QStringList{"--key-file", fixture("cli/no-such-key.txt"), file} << QStringList{}
        << "no-such-key.txt";
    // Only a marker: wrongUsageEndsWithTwo replaces any argument with this ending by a file it
    // makes. The new name has the same ending, so the message can still be matched against it.
    QTest::newRow("key file too large")
        << QStringList{"--key-file", fixture("keyset-8192.txt") + "-large", file} << QStringList{}
        << "-large";
}

void TestCheckCli::wrongUsageEndsWithTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QString, named);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A key file past 64 KiB, made where the row names it.
    for (QString& argument : arguments) {
        // Changes the list that QFETCH copied for this row; the table itself stays as it is.
        if (argument.endsWith(QLatin1String("-large"))) {
            argument = folder.filePath(QStringLiteral("key.txt-large"));
            // 64 * 1024 + 1 is 65537 bytes, one more than 64 KiB and so the smallest size past
            // that bound.
            QVERIFY(writeFile(argument, QByteArray(64 * 1024 + 1, 'A')));
        }
    }
    const CheckRun run = runCheck(arguments, environment);
    QVERIFY(run.finished);
    // The same status as for an unread file, but on another channel: there the trouble is a
    // finding on stdout, here stdout stays empty.
    QCOMPARE(run.exitCode, 2);
    // Nothing is checked; the message and the way to the help go to stderr.
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("--help")), qPrintable(run.err));
}

void TestCheckCli::helpAndVersion()
{
    const CheckRun help = runCheck({QStringLiteral("--help")});
    QVERIFY(help.finished);
    // Help that was asked for is a success and goes to stdout, unlike the hint at it after wrong
    // usage.
    QCOMPARE(help.exitCode, 0);
    // Plain C strings, because the second argument of QVERIFY2 has to be one: the option doubles
    // as the message that names the one not found.
    for (const char* option : {"--expect-password-from-env", "--key-from-env", "--key-file",
                               "--json", "--quiet", "-q", "--version", "--help"})
        QVERIFY2(help.out.contains(QLatin1String(option)), option);
    // The Chinese headings for usage and exit status.
    QVERIFY(help.out.contains(QStringLiteral("用法")));
    QVERIFY(help.out.contains(QStringLiteral("退出状态")));
    QCOMPARE(runCheck({QStringLiteral("-h")}).out, help.out);

    const CheckRun version = runCheck({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // The version is the build's own, joined to the name as a string literal, so a new version
    // needs no change here. Trimming removes the line end.
    QCOMPARE(version.out.trimmed(), QStringLiteral("kestrune-check " KESTRUNE_PROJECT_VERSION));
}

// The JSON document holds what the lines say, file by file: the lines can be made from it.
void TestCheckCli::jsonReportIsTheLinesReport()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(
        writeFile(folder.filePath(QStringLiteral("plain.yml")), fixtureBytes("cli/not-pool.yml")));
    // Chosen as a set: between them the files have to give at least one error, one warning and one
    // note, which is checked further down. Otherwise the count of a level could be wrong in both
    // outputs and nobody would see it. The fourth file does not exist.
    const QStringList paths{fixture("cli/decrypts.properties"),
                            fixture("check/decrypt-switch-off.xml"), fixture("check/key-file.xml"),
                            fixture("cli/no-such-file.yml"), folder.filePath("plain.yml")};
    const CheckRun lines = runCheck(paths);
    const CheckRun json = runCheck(QStringList{QStringLiteral("--json")} + paths);
    QVERIFY(lines.finished && json.finished);
    // decrypt-switch-off.xml alone would end with 1: a file that cannot be read outweighs an error
    // found in another.
    QCOMPARE(lines.exitCode, 2);
    QCOMPARE(json.exitCode, 2);
    QVERIFY2(json.err.isEmpty(), qPrintable(json.err));

    const QJsonObject report = jsonOf(json);
    QCOMPARE(report.value(QStringLiteral("tool")).toString(), QStringLiteral("kestrune-check"));
    QCOMPARE(report.value(QStringLiteral("version")).toString(),
             QStringLiteral(KESTRUNE_PROJECT_VERSION));
    // The paths are expected in the order given, with the platform's separators, the unreadable
    // file in its place among them.
    QStringList shown;
    for (const QString& path : paths)
        shown.append(QDir::toNativeSeparators(path));
    QCOMPARE(jsonPaths(report), shown);

    const QJsonArray files = report.value(QStringLiteral("files")).toArray();
    const auto file = [&files](int i) { return files[i].toObject(); };
    QCOMPARE(file(0).value("format").toString(), QStringLiteral("properties"));
    QCOMPARE(file(1).value("format").toString(), QStringLiteral("tomcat-xml"));
    QCOMPARE(file(2).value("format").toString(), QStringLiteral("spring-xml"));
    // isNull is true only for a null that stands in the document; a missing member reads as
    // undefined and fails. The unreadable file therefore has to carry "format" with the value
    // null.
    QVERIFY(file(3).value("format").isNull());
    QCOMPARE(file(4).value("format").toString(), QStringLiteral("yaml"));
    // Each default is the opposite of what is expected, so a missing "readable" fails this check
    // and the next.
    QCOMPARE(file(0).value("readable").toBool(false), true);
    QCOMPARE(file(3).value("readable").toBool(true), false);

    const QJsonObject decrypts = file(0).value("dataSources").toArray().first().toObject();
    QCOMPARE(decrypts.value("verdict").toString(), QStringLiteral("decrypts"));
    QCOMPARE(decrypts.value("line").toInt(), 4); // the password's
    const QJsonObject off = file(1).value("dataSources").toArray().first().toObject();
    QCOMPARE(off.value("verdict").toString(), QStringLiteral("decryption-off"));
    // The text of the verdict repeats the first finding's message. If both were missing they would
    // compare equal as empty strings, which is why the check after this one asks for some text.
    QCOMPARE(off.value("verdictText").toString(),
             off.value("findings").toArray().first().toObject().value("message").toString());
    QVERIFY(!off.value("verdictText").toString().isEmpty());
    // What concerns a file as a whole is the file's; it has no data source.
    QCOMPARE(file(3).value("dataSources").toArray().size(), 0);
    QCOMPARE(file(3).value("findings").toArray().size(), 1);
    QCOMPARE(file(3).value("findings").toArray().first().toObject().value("code").toString(),
             QStringLiteral("unreadable"));

    // Line by line, the text output is the JSON's, and so is the summary.
    QStringList expected;
    // Counted from the single findings and then held against both the JSON summary and the last
    // line of the text output.
    qsizetype errors = 0, warnings = 0, notes = 0;
    for (const QJsonValue& value : files) {
        const QJsonObject object = value.toObject();
        for (const QJsonValue& each : jsonFindings(object)) {
            const QJsonObject finding = each.toObject();
            const int line = finding.value("line").toInt(-1);
            QVERIFY(line >= 0);
            const QString level = finding.value("level").toString();
            // A comparison adds 1 when it is true and 0 when not, so a finding raises one of the
            // three counters at most.
            errors += level == QLatin1String("error");
            warnings += level == QLatin1String("warning");
            notes += level == QLatin1String("note");
            expected.append(object.value("path").toString() +
                            (line > 0 ? ':' + QString::number(line) : QString()) + ": " + level +
                            ": " + finding.value("message").toString() + " [" +
                            finding.value("code").toString() + ']');
        }
    }
    QVERIFY(errors > 0 && warnings > 0 && notes > 0);
    // The five files include the unreadable one and the one without a data source.
    const QJsonObject summary = report.value(QStringLiteral("summary")).toObject();
    QCOMPARE(summary.value("files").toInt(), 5);
    QCOMPARE(summary.value("errors").toInt(), errors);
    QCOMPARE(summary.value("warnings").toInt(), warnings);
    QCOMPARE(summary.value("notes").toInt(), notes);
    // Each arg() fills the lowest marker left, so errors, warnings and notes have to follow in
    // this order. The summary goes in last because the program prints it after all findings.
    expected.append(QStringLiteral("检查了 5 个文件：%1 个错误，%2 个警告，%3 条提示")
                        .arg(errors)
                        .arg(warnings)
                        .arg(notes));
    // Compares the whole output, order included. Skipping empty parts drops the piece after the
    // final line end.
    QCOMPARE(lines.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

void TestCheckCli::quietLeavesNotesOutOfTheLinesOnly()
{
    const QStringList paths{fixture("cli/decrypts.properties"), fixture("check/key-file.xml")};
    const CheckRun all = runCheck(paths);
    const CheckRun quiet = runCheck(QStringList{QStringLiteral("-q")} + paths);
    QVERIFY(all.finished && quiet.finished);
    // Leaving out notes changes what is shown, not what was found: the status has to stay the
    // same.
    QCOMPARE(quiet.exitCode, all.exitCode);
    QStringList kept;
    // Builds the quiet output from the full one. The summary does not hold ": note: " and so is
    // kept as it is, which means that the quiet run must still count the notes it does not show.
    for (const QString& line : all.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.contains(QStringLiteral(": note: ")))
            kept.append(line);
    }
    // Makes sure that the full output held a note at all. Without one, the comparison after this
    // would pass for a program that ignores the option.
    QVERIFY(kept.size() < all.out.count(QLatin1Char('\n')));
    QCOMPARE(quiet.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), kept);
    // A file with notes only: nothing but the summary, the same.
    const CheckRun notesOnly = runCheck({paths.first()});
    // The text ends with a line end, so its last two fields are the summary and an empty one.
    // Taking both compares the summary together with its line end.
    QCOMPARE(runCheck({QStringLiteral("--quiet"), paths.first()}).out,
             notesOnly.out.section(QLatin1Char('\n'), -2));
}

// Paths are printed beginning the way the folder was named, so each row pairs the folder as given
// with the start it leads to.
void TestCheckCli::folderWalkFindsThePoolsFiles_data()
{
    QTest::addColumn<QString>("given"); // the folder as named, in the work folder
    QTest::addColumn<QString>("shown"); // the start of every path printed
    QTest::newRow("relative") << "tree"
                              << "tree/";
    // A separator that is already there must not be doubled in the paths.
    QTest::newRow("relative, separator at the end") << "tree/"
                                                    << "tree/";
    // The temporary folder is not known yet when the table is filled, so
    // folderWalkFindsThePoolsFiles puts its path in place of <work>.
    QTest::newRow("absolute") << "<work>/tree"
                              << "<work>/tree/";
}

void TestCheckCli::folderWalkFindsThePoolsFiles()
{
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QDir root(work.filePath(QStringLiteral("tree")));
    given.replace(QLatin1String("<work>"), work.path());
    shown.replace(QLatin1String("<work>"), work.path());

    // The content for files that the walk has to pass by. Checked, it would give default-key, a
    // code that none of the expected files gives, so the last check of the test would show the
    // mistake.
    const QByteArray failing = fixtureBytes("check/default-key.properties");
    // Left out are files that configure no pool (messages.properties, logback.xml,
    // config/application.yml), an ending that is not looked at (notes.txt), a file over the size
    // limit (huge.xml) and the folders target, build, node_modules, .git and .idea. huge.xml is
    // passed over without a finding, since the run is expected to end with 1 and not 2.
    const QList<std::pair<QString, QByteArray>> files{
        {"src/main/resources/application.yml", fixtureBytes("check/unquoted-decrypt-switch.yml")},
        {"src/main/resources/application-prod.yml", fixtureBytes("check/placeholder.yml")},
        {"src/main/resources/application-dev.properties",
         fixtureBytes("check/filter-off.properties")},
        {"src/main/resources/druid.properties", fixtureBytes("check/other-key.properties")},
        {"src/main/resources/messages.properties", fixtureBytes("cli/messages.properties")},
        {"src/main/resources/logback.xml", fixtureBytes("cli/logback.xml")},
        {"src/main/resources/spring/datasource.xml", fixtureBytes("check/props-block.xml")},
        {"src/main/resources/huge.xml", QByteArray(ConfigFileLimit + 1, ' ')},
        {"src/main/webapp/META-INF/context.xml", fixtureBytes("check/decrypt-switch-off.xml")},
        {"src/main/resources/notes.txt", failing},
        {"config/application.yml", fixtureBytes("cli/not-pool.yml")},
        {"target/classes/application.properties", failing},
        {"build/application.properties", failing},
        {"node_modules/app/application.properties", failing},
        {".git/application.properties", failing},
        {".idea/application.properties", failing},
    };
    for (const auto& [path, bytes] : files)
        QVERIFY(writeFile(root.filePath(path), bytes));
    // Sorted by path, whatever order the files were made in: '-' comes before '.', so
    // application-prod.yml stands before application.yml. jsonPaths keeps the order, so it is
    // compared as well.
    QStringList expected{"src/main/resources/application-dev.properties",
                         "src/main/resources/application-prod.yml",
                         "src/main/resources/application.yml",
                         "src/main/resources/druid.properties",
                         "src/main/resources/spring/datasource.xml",
                         "src/main/webapp/META-INF/context.xml"};
#ifdef Q_OS_UNIX
    // Out of the tree, a link leads nowhere the walk goes; inside, to a file, it is taken.
    QVERIFY(writeFile(work.filePath("outside/application.properties"), failing));
    QVERIFY(QFile::link(work.filePath("outside"), root.filePath("outside-folder")));
    QVERIFY(QFile::link(work.filePath("outside/application.properties"),
                        root.filePath("src/main/resources/application-outside.properties")));
    // Leads back to the top of the tree. A walk that followed it would find the same files again
    // and again, one level deeper each time.
    QVERIFY(QFile::link(root.path(), root.filePath("src/loop")));
    // The link is listed under its own name beside the file it leads to, so the same content is
    // reported twice.
    QVERIFY(QFile::link(root.filePath("src/main/resources/application.yml"),
                        root.filePath("src/main/resources/application-alias.yml")));
    // Its target does not exist. The walk has to pass it by: reported as unreadable, it would turn
    // the status from 1 to 2.
    QVERIFY(QFile::link(root.filePath("missing.yml"), root.filePath("application-dangling.yml")));
    // Goes first because "alias" sorts before "dev".
    expected.insert(0, "src/main/resources/application-alias.yml");
#endif
    // The first row gives tree/src/… and the absolute one the same path with the work folder
    // before it.
    for (QString& path : expected)
        path = QDir::toNativeSeparators(shown + path);

    // The work folder becomes the program's current folder; otherwise the relative "tree" would
    // not be found.
    const CheckRun run = runCheck({QStringLiteral("--json"), given}, {}, work.path());
    QVERIFY(run.finished);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QCOMPARE(jsonPaths(jsonOf(run)), expected);
    QCOMPARE(run.exitCode, 1); // filter-off, other-key and the missing switch
    const CheckRun lines = runCheck({given}, {}, work.path());
    QCOMPARE(lines.exitCode, 1);
    QVERIFY(!lines.out.contains(QStringLiteral("default-key")));
}

void TestCheckCli::noSecretInAnyOutput_data()
{
    // The key whose pieces must not appear in the output. The test puts it wherever the text
    // column says <private>.
    QTest::addColumn<QString>("privateKey");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text"); // with <private>, <public> and <cipher>

    const QString keySet = keySetValue(QStringLiteral("keyset-512-a.txt"), "privateKey");
    // Trimmed because the line end of the key file would break the one-line settings the key is
    // put into.
    const QString openssl2048 =
        QString::fromLatin1(fixtureBytes("check/openssl-2048.key")).trimmed();
    const QString openssl384 = QString::fromLatin1(fixtureBytes("check/openssl-384.key")).trimmed();
    // %1 is the switch, %2 the key and %3 the password. Most rows move the <private> mark from one
    // of these places to another and leave the other values as they should be.
    const QString properties = QStringLiteral(
        "filters=config\nconnectionProperties=config.decrypt=%1;config.decrypt.key=%2\n"
        "password=%3\n");
    QTest::newRow("as the key") << keySet << "a.properties"
                                << properties.arg("true", "<private>", "<cipher>");
    QTest::newRow("as the switch")
        << keySet << "a.properties" << properties.arg("<private>", "<public>", "<cipher>");
    // The same setting with keys of other sizes: recognising a private key by one fixed length
    // would let these through.
    QTest::newRow("a 2048-bit one as the switch")
        << openssl2048 << "a.properties" << properties.arg("<private>", "<public>", "<cipher>");
    QTest::newRow("a 384-bit one as the switch")
        << openssl384 << "a.properties" << properties.arg("<private>", "<public>", "<cipher>");
    QTest::newRow("as the password")
        << keySet << "a.properties" << properties.arg("true", "<public>", "<private>");
    // The test compares this row's name to require a successful decryption. Renamed here alone,
    // the row would silently lose that check.
    QTest::newRow("in a comment, the rest decrypting")
        << keySet << "a.properties"
        << "# the old key: <private>\n" + properties.arg("true", "<public>", "<cipher>");
    QTest::newRow("as a placeholder's name")
        << keySet << "a.properties" << properties.arg("true", "${<private>}", "<cipher>");
    QTest::newRow("as config.file")
        << keySet << "a.properties"
        << properties.arg("true;config.file=<private>", "<public>", "<cipher>");
    QTest::newRow("as a JVM option")
        << keySet << "a.properties"
        << QStringLiteral("JAVA_OPTS=-Ddruid.config.decrypt=<private>\nfilters=config\n"
                          "connectionProperties=config.decrypt.key=<public>\npassword=<cipher>\n");
    QTest::newRow("as a YAML switch")
        << keySet << "application.yml"
        << QStringLiteral(
               "spring:\n  datasource:\n    druid:\n      password: <cipher>\n"
               "      filter.config.enabled: true\n      connect-properties:\n"
               "        config.decrypt: <private>\n        config.decrypt.key: <public>\n");
    // Here and in the next row the private key is the name of a setting and not its value, so a
    // message that quotes the name would print it.
    QTest::newRow("as a key under connection-properties")
        << keySet << "application.yml"
        << QStringLiteral("spring:\n  datasource:\n    druid:\n      password: <cipher>\n"
                          "      filters: config\n      connection-properties:\n"
                          "        \"<private>\": x\n");
    QTest::newRow("as a YAML key given twice")
        << keySet << "application.yml"
        << QStringLiteral("spring:\n  datasource:\n    druid:\n      password: <cipher>\n"
                          "      <private>: 1\n      <private>: 2\n");
    // Stands in two places at once, as switch and as key; the test replaces every occurrence of a
    // mark.
    QTest::newRow("as the key in Spring XML")
        << keySet << "context.xml"
        << QStringLiteral("<beans><bean class=\"com.alibaba.druid.pool.DruidDataSource\">"
                          "<property name=\"filters\" value=\"config\"/>"
                          "<property name=\"connectionProperties\" "
                          "value=\"config.decrypt=<private>;config.decrypt.key=<private>\"/>"
                          "<property name=\"password\" value=\"<cipher>\"/></bean></beans>\n");
}

// Whatever setting a private key was put in by mistake, no part of it is printed, nor any part
// of the decrypted or expected password: the output ends up in build logs.
void TestCheckCli::noSecretInAnyOutput()
{
    QFETCH(QString, privateKey);
    QFETCH(QString, name);
    QFETCH(QString, text);
    // A fixture that could not be read would give an empty key, and the search for its pieces
    // below would then look for nothing and pass.
    QVERIFY(privateKey.size() > 100);
    // Takes everything behind the first "password=" up to the end of the file, so the password has
    // to stay the last setting in that fixture.
    const QString cipher = QString::fromLatin1(fixtureBytes("cli/decrypts.properties"))
                               .section(QStringLiteral("password="), 1)
                               .trimmed();
    QVERIFY(!cipher.isEmpty());
    // The values go in only now because the table holds marks, the same text serving for whichever
    // key a row brings.
    text.replace(QLatin1String("<private>"), privateKey)
        .replace(QLatin1String("<public>"),
                 keySetValue(QStringLiteral("keyset-512-a.txt"), "publicKey"))
        .replace(QLatin1String("<cipher>"), cipher);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    QVERIFY(writeFile(path, text.toUtf8()));

    const QString expected = QStringLiteral("KESTRUNE_TEST_PASSWORD=") + FixturePassword;
    // The private key is also handed over where a public key belongs, so the path through the
    // environment is searched for leaks as well.
    const QString key = QStringLiteral("KESTRUNE_TEST_KEY=") + privateKey;
    // Each entry pairs arguments with their environment. Text and JSON are both run, with and
    // without an expected password and with a key from outside; the last entry names the folder
    // instead of the file, which takes the walk into it too.
    const QList<std::pair<QStringList, QStringList>> runs{
        {{path}, {}},
        {{"--json", path}, {}},
        {{"--expect-password-from-env", "KESTRUNE_TEST_PASSWORD", path}, {expected}},
        {{"--json", "--expect-password-from-env", "KESTRUNE_TEST_PASSWORD", path}, {expected}},
        {{"--key-from-env", "KESTRUNE_TEST_KEY", path}, {key}},
        {{"--json", "--key-from-env", "KESTRUNE_TEST_KEY", folder.path()}, {key}},
    };
    bool someDecrypted = false;
    for (const auto& [arguments, environment] : runs) {
        const CheckRun run = runCheck(arguments, environment);
        QVERIFY(run.finished);
        // 2 would mean that the input was not read or the usage was wrong, and an output that says
        // so proves nothing about leaks.
        QVERIFY2(run.exitCode == 0 || run.exitCode == 1, qPrintable(run.out + run.err));
        // The bare word is looked for, not "[decrypts]", so that it counts in the JSON output too.
        someDecrypted |= run.out.contains(QStringLiteral("decrypts"));
        const QString output = run.out + run.err;
        // Moves a window of 12 characters along the key. For a key of 340 characters, at runs from
        // 0 to 328, which makes 329 pieces, so any stretch of 12 or more in the output is caught
        // wherever it begins. Shorter stretches are let pass.
        for (qsizetype at = 0; at + 12 <= privateKey.size(); ++at)
            QVERIFY2(!output.contains(privateKey.mid(at, 12)),
                     qPrintable(privateKey.mid(at, 12) + QStringLiteral(" in\n") + output));
        // The password is much shorter, so the window is too: 10 characters give the seven pieces
        // that begin at 0 to 6.
        for (qsizetype at = 0; at + 4 <= FixturePassword.size(); ++at)
            QVERIFY2(!output.contains(FixturePassword.mid(at, 4)), qPrintable(output));
    }
    // The comment row decrypts: the password was there to be leaked.
    if (QTest::currentDataTag() == QLatin1String("in a comment, the rest decrypting"))
        QVERIFY(someDecrypted);
}

// Provides main() with a QCoreApplication, so the tests run without a display. The .moc file has
// to be included after it because the class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestCheckCli)
#include "tst_checkcli.moc"
