/*
 * Takes an application.yml through the two steps of an update: planConfigFileUpdate works out the
 * edits, and applyConfigFileUpdate carries one out. The plan is all that passes between them, so
 * the tests look at the disk after each step. After the plan the file must be unchanged; after the
 * write it holds the new password beside a backup or, if it was altered in between, still the
 * altered bytes. The key and cipher put in come from a fixture that keySetA() parses.
 */
#include "ConfigFileUpdate.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A set the key tool made: its cipher opens to "Kestrune-check-1".
struct KeySet
{
    QString publicKey;
    QString encryptedPassword;
};

// Fields stay empty if the fixture cannot be opened or lacks their line, so a caller should check
// them before use.
KeySet keySetA()
{
    QFile file(QStringLiteral(KESTRUNE_FIXTURES "/keyset-512-a.txt"));
    KeySet set;
    if (!file.open(QIODevice::ReadOnly))
        return set;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The label "publicKey:" is 10 characters long and "password:" 9, so mid() starts right
        // behind the colon; trimmed() then drops blanks and a CR left by the split at LF.
        if (line.startsWith("publicKey:"))
            set.publicKey = QString::fromLatin1(line.mid(10).trimmed());
        else if (line.startsWith("password:"))
            set.encryptedPassword = QString::fromLatin1(line.mid(9).trimmed());
    }
    return set;
}

const QByteArray BootYaml = "# the application's data source\r\n"
                            "spring:\r\n"
                            "  datasource:\r\n"
                            "    url: jdbc:h2:mem:app\r\n"
                            "    druid:\r\n"
                            "      username: sa\r\n"
                            "      password: plain-secret   # to be replaced\r\n"
                            "      filters: stat,wall\r\n";

// An unreadable file gives an empty array, so a lost file cannot pass for BootYaml in a
// comparison.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates an existing file, so a second call replaces the whole content.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Putting a set into a file of the user's: the plan reads it and writes nothing; the write
// keeps a backup of the old bytes and is read back to the password.
class TestConfigFileUpdate : public QObject
{
    Q_OBJECT

private slots:
    void planWritesNothingAndWriteVerifies();
    void fileChangedAfterThePlanIsNotWritten();
    void fileWithoutADataSourceOffersNothing();
};

void TestConfigFileUpdate::planWritesNothingAndWriteVerifies()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("application.yml"));
    QVERIFY(writeAll(path, BootYaml));
    const KeySet set = keySetA();
    QVERIFY(!set.publicKey.isEmpty());

    ConfigEditValues values;
    values.publicKey = set.publicKey;
    values.encryptedPassword = set.encryptedPassword;
    const ConfigFileUpdatePlan plan = planConfigFileUpdate(path, values);
    QVERIFY2(plan.error.isEmpty(), qPrintable(plan.error));
    QCOMPARE(plan.target, PoolTarget::SpringBootYaml);
    QCOMPARE(plan.dataSources.size(), 1);
    // QCOMPARE leaves the test on a mismatch, so first() is never called on an empty list, and the
    // 0 passed to the write below goes with a plan of one edit.
    QCOMPARE(plan.edits.size(), 1);
    QVERIFY(!plan.edits.first().changes.isEmpty());
    // Nothing written yet, nothing beside it.
    QCOMPARE(readAll(path), BootYaml);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"application.yml"});

    const ConfigFileUpdateOutcome outcome = applyConfigFileUpdate(plan, 0);
    QVERIFY2(outcome.written && outcome.verified, qPrintable(outcome.message));
    QCOMPARE(readAll(outcome.backupPath), BootYaml);
    const QByteArray written = readAll(path);
    QVERIFY(!written.contains("plain-secret"));
    QVERIFY(written.contains(set.encryptedPassword.toLatin1()));
    // The comment and the other settings stay, and every line still ends in CR LF.
    QVERIFY(written.startsWith("# the application's data source\r\nspring:\r\n"));
    QVERIFY(written.contains("    url: jdbc:h2:mem:app\r\n"));
    // Each CR LF contains one LF, so equal counts mean no bare LF. BootYaml has 8 of both; one
    // line added with a bare LF would give 8 against 9.
    QCOMPARE(written.count("\r\n"), written.count('\n'));
}

void TestConfigFileUpdate::fileChangedAfterThePlanIsNotWritten()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("application.yml"));
    QVERIFY(writeAll(path, BootYaml));
    const KeySet set = keySetA();
    ConfigEditValues values;
    values.publicKey = set.publicKey;
    values.encryptedPassword = set.encryptedPassword;
    const ConfigFileUpdatePlan plan = planConfigFileUpdate(path, values);
    QVERIFY2(plan.error.isEmpty(), qPrintable(plan.error));

    QByteArray changed = BootYaml;
    // The change leaves the password line alone and keeps the file's size, so the planned edit
    // would still fit the text. The write must be refused all the same.
    changed.replace("username: sa", "username: me");
    QVERIFY(writeAll(path, changed));
    const ConfigFileUpdateOutcome outcome = applyConfigFileUpdate(plan, 0);
    QVERIFY(!outcome.written);
    QVERIFY(!outcome.message.isEmpty());
    // Compared with changed and not with BootYaml: the edit made after the plan has to survive.
    QCOMPARE(readAll(path), changed);
}

void TestConfigFileUpdate::fileWithoutADataSourceOffersNothing()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("application.yml"));
    QVERIFY(writeAll(path, "server:\n  port: 8080\n"));
    // Well-formed YAML without a data source has to give an error and no edits, which leaves
    // nothing to pass to applyConfigFileUpdate.
    const ConfigFileUpdatePlan plan = planConfigFileUpdate(path, ConfigEditValues());
    QVERIFY(!plan.error.isEmpty());
    QVERIFY(plan.edits.isEmpty());
    QCOMPARE(readAll(path), QByteArray("server:\n  port: 8080\n"));
}

QTEST_GUILESS_MAIN(TestConfigFileUpdate)
#include "tst_configfileupdate.moc"
