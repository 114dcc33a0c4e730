/*
 * Feeds lines to ExtractValues() and checks the private key, public key and password it returns.
 * Each row gives the lines and the expected fields; extracts() joins the lines with both
 * separators and expects the same result from each. The rows fix the rule: a line that contains a
 * marker becomes that marker's value, whole, with the marker's occurrences taken out and nothing
 * trimmed.
 */
#include "ExtractValues.h"

#include <QStringList>
#include <QTest>

using Values = ExtractedValues;
// The expected column carries the struct through QVariant, which needs it declared as a meta-type.
Q_DECLARE_METATYPE(ExtractedValues)

class TestExtractValues : public QObject
{
    Q_OBJECT

private slots:
    void extracts_data();
    void extracts();
};

void TestExtractValues::extracts_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<ExtractedValues>("expected");

    QTest::newRow("three marked lines")
        << QStringList{"privateKey:PRIV", "publicKey:PUB", "password:PW"}
        << Values{"PRIV", "PUB", "PW"};
    // Only the 11 characters of "privateKey:" go; the space before them and the one after PRIV
    // stay in the value.
    QTest::newRow("nothing trimmed: spaces around marker and value kept")
        << QStringList{" privateKey:PRIV "} << Values{" PRIV ", {}, {}};
    QTest::newRow("marker anywhere in the line")
        << QStringList{"key is password:PW here"} << Values{{}, {}, "key is PW here"};
    QTest::newRow("letter case must match")
        << QStringList{"PrivateKey:X", "privatekey:Y", "PUBLICKEY:Z", "Password:W"} << Values{};
    // AA and BB close up to AABB, so the second marker does not start a new value.
    QTest::newRow("same marker twice: both occurrences removed")
        << QStringList{"privateKey:AAprivateKey:BB"} << Values{"AABB", {}, {}};
    // The line matches twice. Without "privateKey:" it is "A publicKey:B", and without
    // "publicKey:" it is "privateKey:A B"; each removal starts from the original line, not from
    // the other's result.
    QTest::newRow("two markers on one line: each field loses only its own")
        << QStringList{"privateKey:A publicKey:B"} << Values{"A publicKey:B", "privateKey:A B", {}};
    QTest::newRow("last match wins")
        << QStringList{"password:FIRST", "other", "password:SECOND"} << Values{{}, {}, "SECOND"};
    QTest::newRow("no markers") << QStringList{"hello", "", "world"} << Values{};
    QTest::newRow("marker alone gives an empty value")
        << QStringList{"publicKey:"} << Values{{}, "", {}};
    QTest::newRow("no lines") << QStringList{} << Values{};
    const QString longValue(12000, QLatin1Char('k'));
    QTest::newRow("line longer than 4096 characters stays whole")
        << QStringList{"privateKey:" + longValue} << Values{longValue, {}, {}};
    // The zero character is added as a QChar, because inside the literal it would end the text
    // that fromUtf8() reads.
    QTest::newRow("non-ASCII and zero characters kept")
        << QStringList{QString::fromUtf8("password:密码") + QChar(0) + "x"}
        << Values{{}, {}, QString::fromUtf8("密码") + QChar(0) + "x"};
}

void TestExtractValues::extracts()
{
    QFETCH(QStringList, lines);
    QFETCH(ExtractedValues, expected);
    // Lines as the key tool writes them, and as the pane's document holds them.
    const ExtractedValues found = ExtractValues(lines.join(QLatin1Char('\n')));
    // Comparing whole structs needs an operator== for ExtractedValues. The fields are then
    // compared one by one, so that a failure names the field and prints both strings.
    QCOMPARE(ExtractValues(lines.join(QChar::ParagraphSeparator)), found);
    QCOMPARE(found.privateKey, expected.privateKey);
    QCOMPARE(found.publicKey, expected.publicKey);
    QCOMPARE(found.password, expected.password);
}

// Strings alone are handled, so no application object is made.
QTEST_APPLESS_MAIN(TestExtractValues)
#include "tst_extractvalues.moc"
