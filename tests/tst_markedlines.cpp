/*
 * Feeds outputs to MarkedLines in pieces of several sizes and checks that ExtractValues reads the
 * same from the kept text as from the whole output. The data rows supply the outputs, and each
 * piece size gets its own MarkedLines. Equal values would also result if nothing were thrown away,
 * so a separate test compares the kept text itself.
 */
#include "ExtractValues.h"
#include "MarkedLines.h"

#include <QTest>

Q_DECLARE_METATYPE(ExtractedValues)

// Keeping only the marked lines of a run's output must never change the values read from it,
// however the output was cut into pieces on its way.
class TestMarkedLines : public QObject
{
    Q_OBJECT

private slots:
    void sameValuesAsTheWholeOutput_data();
    void sameValuesAsTheWholeOutput();
    void otherLinesAreNotKept();
};

void TestMarkedLines::sameValuesAsTheWholeOutput_data()
{
    QTest::addColumn<QString>("output");
    const QString ps(QChar::ParagraphSeparator);

    QTest::newRow("three marked lines") << "privateKey:PRIV\npublicKey:PUB\npassword:PW\n";
    QTest::newRow("flood lines around them, the last one open")
        << "a:b\nnoise\nprivateKey:P\nx\npublicKey:Q\ny:z\npassword:R";
    QTest::newRow("last marked line wins over earlier ones")
        << "password:FIRST\nother\npassword:SECOND\nmore\n";
    QTest::newRow("marker anywhere in the line, twice, two kinds")
        << "key is password:PW here\nprivateKey:AAprivateKey:BB\nprivateKey:A publicKey:B\n";
    QTest::newRow("marker inside a word") << "xxpublicKey:V\n";
    QTest::newRow("paragraph separators end lines too")
        << "noise" + ps + "privateKey:P" + ps + "other" + ps + "password:W" + ps + "tail";
    QTest::newRow("letter case must match, colons alone are no marker")
        << "PrivateKey:X\nprivatekey:Y\n:::\nkey:\n";
    QTest::newRow("empty lines and a marker alone") << "\n\npublicKey:\n\n";
    QTest::newRow("a line break right after a marker") << "password:\nnext\n";
    // The output is 5000 + 1 + 11 + 5000 + 1 + 5000 = 15013 characters, so pieces of 4096 split
    // the key as well as the unmarked runs around it.
    QTest::newRow("long marked line between long unmarked ones")
        << QString(5000, QLatin1Char('n')) + "\nprivateKey:" + QString(5000, QLatin1Char('k')) +
               "\n" + QString(5000, QLatin1Char('m'));
    QTest::newRow("no line end at all") << "junk privateKey:ONLY junk";
    QTest::newRow("nothing") << QString();
}

void TestMarkedLines::sameValuesAsTheWholeOutput()
{
    QFETCH(QString, output);
    const ExtractedValues expected = ExtractValues(output);
    // Size 1 spreads each marker over many appends, while 1 << 20 is larger than any row's output
    // and passes it in one. The empty row appends nothing and reads a fresh MarkedLines.
    for (const qsizetype pieceSize : {1, 2, 3, 5, 11, 64, 4096, 1 << 20}) {
        MarkedLines marked;
        for (qsizetype at = 0; at < output.size(); at += pieceSize)
            marked.append(QStringView(output).sliced(at, qMin(pieceSize, output.size() - at)));
        QVERIFY2(ExtractValues(marked.text()) == expected,
                 qPrintable(QStringLiteral("pieces of %1: %2").arg(pieceSize).arg(marked.text())));
    }
}

void TestMarkedLines::otherLinesAreNotKept()
{
    QString flood;
    for (int line = 0; line < 2000; ++line)
        flood += QStringLiteral("line %1: nothing to read\n").arg(line);
    MarkedLines marked;
    marked.append(flood);
    marked.append(QStringLiteral("password:W\n"));
    marked.append(flood);
    // This line has no marker, but it is still open and a later piece could bring one, so text()
    // has to include it.
    marked.append(QStringLiteral("open"));
    QCOMPARE(marked.text(), QStringLiteral("password:W\nopen"));
    // Clearing drops the open line too, not just the finished ones.
    marked.clear();
    QCOMPARE(marked.text(), QString());
}

QTEST_APPLESS_MAIN(TestMarkedLines)
#include "tst_markedlines.moc"
