/*
 * Builds ended runs by hand, passes each to judgeRun with a typed password and compares the report
 * that comes back. The table function reads recorded sets from fixture files, cuts lines out of
 * them or adds text around them, and stores each run beside the status and details expected for
 * it. Qt Test then calls the checking function once for each row. No process is started, so a case
 * is fully described by its output text, exit code, crash mark and byte limit.
 */
#include "KeyToolErrors.h"
#include "RunVerdict.h"

#include <QFile>
#include <QTest>

// Qt Test keeps table cells as QVariant, so these types must be declared as metatypes before
// addColumn and QFETCH use them.
Q_DECLARE_METATYPE(EndedRun)
Q_DECLARE_METATYPE(GenerateStatus)
Q_DECLARE_METATYPE(KeySetCheck)

// How a run of the key tool that has ended is judged, from its exit, its output and the
// password it was given, against sets recorded from the JDK's own RSA. No JVM: this also runs
// in the Windows build.
class TestRunVerdict : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with judges() by the _data suffix; renaming one without the other leaves
    // the test without its rows.
    void judges_data();
    void judges();
};

namespace {

QString recorded(const char* name)
{
    // The folder macro has to expand to a string literal, because it is joined to "/" at compile
    // time.
    QFile file(QStringLiteral(KESTRUNE_FIXTURES "/") + QLatin1String(name));
    // Ends the whole test program: with an empty set instead, rows would fail for reasons that
    // have nothing to do with the verdict.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture %s", name);
    return QString::fromUtf8(file.readAll());
}

EndedRun printed(const QString& standardOutput, int exitCode = 0,
                 const QString& errorOutput = QString())
{
    // The crash mark and the byte limit keep their defaults here; rows that need them set them on
    // the returned run.
    EndedRun run;
    run.standardOutput = standardOutput;
    run.exitCode = exitCode;
    run.errorOutput = errorOutput;
    return run;
}

// The set's lines, each kept only when its marker is not the one left out.
QString without(const QString& set, const char* marker)
{
    // Splitting keeps the empty piece after a final line break, so joining restores that break.
    // Only a marker at the very start of a line counts.
    QStringList lines = set.split(QLatin1Char('\n'));
    lines.removeIf(
        [marker](const QString& line) { return line.startsWith(QLatin1String(marker)); });
    return lines.join(QLatin1Char('\n'));
}

// The JDK's words when the password does not fit the key's block.
const char CipherTrace[] =
    "Exception in thread \"main\" javax.crypto.IllegalBlockSizeException: Data must not be "
    "longer than 53 bytes\n"
    "\tat java.base/com.sun.crypto.provider.RSACipher.doFinal(RSACipher.java:352)\n";

} // namespace

void TestRunVerdict::judges_data()
{
    // Cells are matched to columns by position: row() fills the first three and the caller streams
    // the remaining five in this order.
    QTest::addColumn<EndedRun>("run");
    QTest::addColumn<QString>("password");
    QTest::addColumn<GenerateStatus>("status");
    QTest::addColumn<int>("exitCode");          // ToolFailed
    QTest::addColumn<QString>("detail");        // ToolFailed
    QTest::addColumn<QStringList>("missing");   // ValueMissing
    QTest::addColumn<KeySetCheck>("check");     // VerificationFailed
    QTest::addColumn<bool>("nonAsciiPassword"); // Verified

    const QString a = recorded("keyset-512-a.txt");
    const QString b = recorded("keyset-512-b.txt");
    const QString nonAscii = recorded("keyset-512-nonascii.txt");
    const QString password = QStringLiteral("s3cret!");
    const QStringList none;
    // Also expected in rows that end before any check, such as ToolFailed, so this value alone
    // does not mean success; the status decides.
    const auto verified = KeySetCheck::Verified;
    // The reference return type is needed: callers go on streaming into the row that Qt Test owns,
    // and a deduced type would be a copy.
    const auto row = [&](const char* name, const EndedRun& run, const QString& typed,
                         GenerateStatus status) -> QTestData& {
        return QTest::newRow(name) << run << typed << status;
    };

    row("genuine set", printed(a), password, GenerateStatus::Verified)
        << 0 << QString() << none << verified << false;
    row("genuine set, non-ASCII password", printed(nonAscii), QString::fromUtf8("密码ü"),
        GenerateStatus::Verified)
        << 0 << QString() << none << verified << true;
    row("JVM notes around the set",
        printed(QStringLiteral("Picked up JAVA_TOOL_OPTIONS: -Xmx64m\n") + a +
                QStringLiteral("done\n")),
        password, GenerateStatus::Verified)
        << 0 << QString() << none << verified << false;
    // The error words count only when the tool failed.
    row("cipher words on standard error, exit 0", printed(a, 0, QLatin1String(CipherTrace)),
        password, GenerateStatus::Verified)
        << 0 << QString() << none << verified << false;

    // The run has a full set and exit code 0, yet the limit of 33554432 bytes decides the status.
    EndedRun flooded = printed(a);
    flooded.stoppedAtBytes = 32 * 1024 * 1024;
    row("stopped at the output limit, a set printed", flooded, password,
        GenerateStatus::OutputTooLarge)
        << 0 << QString() << none << verified << false;
    // The row above already holds its own copy of the run, so changing it here affects only the
    // next row.
    flooded.crashed = true;
    row("stopped at the output limit, then crashed", flooded, password,
        GenerateStatus::OutputTooLarge)
        << 0 << QString() << none << verified << false;

    // Both keys printed, then the cipher fails.
    row("password over the key's block",
        printed(without(a, PasswordMarker), 1, QLatin1String(CipherTrace)),
        QString(MaxPasswordBytes + 1, QLatin1Char('x')), GenerateStatus::PasswordTooLong)
        << 0 << QString() << none << verified << false;
    // The password here is only seven characters and no output was printed, so the status must
    // come from the error text, not from the password's length.
    row("password over the key's block, the provider's words alone",
        printed(QString(), 1,
                QStringLiteral("javax.crypto.BadPaddingException: Data must not be longer than "
                               "53 bytes\n")),
        password, GenerateStatus::PasswordTooLong)
        << 0 << QString() << none << verified << false;

    // A complete set does not outweigh exit code 3. The detail is the first line that is not
    // blank, trimmed: two blank lines are skipped and "second line" is left out.
    row("a set, but the tool exits 3",
        printed(a, 3, QStringLiteral("\n  \n  Error: something went wrong  \nsecond line\n")),
        password, GenerateStatus::ToolFailed)
        << 3 << QStringLiteral("Error: something went wrong") << none << verified << false;
    EndedRun crashed = printed(a, 0, QStringLiteral("# A fatal error has been detected\n"));
    // The run's exit code stays 0, but the report must give -1 for a crash.
    crashed.crashed = true;
    row("the tool crashed", crashed, password, GenerateStatus::ToolFailed)
        << -1 << QStringLiteral("# A fatal error has been detected") << none << verified << false;
    row("failed without a word", printed(QString(), 1), password, GenerateStatus::ToolFailed)
        << 1 << QString() << none << verified << false;

    row("password line missing", printed(without(a, PasswordMarker)), password,
        GenerateStatus::ValueMissing)
        << 0 << QString() << QStringList{QStringLiteral("password:")} << verified << false;
    // The word "password" inside the usage line does not count as a marked line. The missing names
    // are compared in order.
    row("no marked line at all", printed(QStringLiteral("usage: ConfigTools <password>\n")),
        password, GenerateStatus::ValueMissing)
        << 0 << QString()
        << QStringList{QStringLiteral("privateKey:"), QStringLiteral("publicKey:"),
                       QStringLiteral("password:")}
        << verified << false;

    // One character short of the password in the recorded set, "s3cret" against "s3cret!".
    row("another password typed", printed(a), QStringLiteral("s3cret"),
        GenerateStatus::VerificationFailed)
        << 0 << QString() << none << KeySetCheck::PasswordDiffers << false;
    // Joins the first line of set b to set a without its private key line, which relies on the
    // private key being first in b's file.
    row("private key of another pair",
        printed(b.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n') +
                without(a, PrivateKeyMarker)),
        password, GenerateStatus::VerificationFailed)
        << 0 << QString() << none << KeySetCheck::KeysDoNotMatch << false;
}

void TestRunVerdict::judges()
{
    QFETCH(EndedRun, run);
    QFETCH(QString, password);
    QFETCH(GenerateStatus, status);
    QFETCH(int, exitCode);
    QFETCH(QString, detail);
    QFETCH(QStringList, missing);
    QFETCH(KeySetCheck, check);
    QFETCH(bool, nonAsciiPassword);

    const RunVerdict verdict = judgeRun(run, password);
    const GenerateReport& report = verdict.report;
    // The status comes first because QCOMPARE leaves the function on failure, so a wrong status is
    // reported before the fields that follow from it.
    QCOMPARE(report.status, status);
    QCOMPARE(report.exitCode, exitCode);
    QCOMPARE(report.detail, detail);
    QCOMPARE(report.missing, missing);
    QCOMPARE(report.check, check);
    QCOMPARE(report.nonAsciiPassword, nonAsciiPassword);
    // The limit is passed on only with OutputTooLarge, 33554432 in those rows, and is 0 for the
    // other statuses.
    QCOMPARE(report.outputLimit, status == GenerateStatus::OutputTooLarge ? run.stoppedAtBytes : 0);
    if (status == GenerateStatus::Verified) {
        // The set handed on is the one printed.
        QCOMPARE(verdict.values, ExtractValues(run.standardOutput));
        // Equality alone would also hold if both sides lacked the same value, so each one is
        // checked for presence.
        QVERIFY(verdict.values.privateKey && verdict.values.publicKey && verdict.values.password);
    }
}

QTEST_MAIN(TestRunVerdict)
#include "tst_runverdict.moc"
