#include "ChunkDecoder.h"

#include <QStringEncoder>
#include <QTest>

// Pieces of bytes as they may arrive from a pipe, and the text they must make together.
class TestChunkDecoder : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void carriageReturnEndsLineAtOnce();
};

void TestChunkDecoder::decodes_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QString>("expected");

    QTest::newRow("LF") << QList<QByteArray>{"a\nb\n"} << "a\nb\n";
    QTest::newRow("CR LF") << QList<QByteArray>{"a\r\nb\r\n"} << "a\nb\n";
    QTest::newRow("lone CR") << QList<QByteArray>{"a\rb\r"} << "a\nb\n";
    QTest::newRow("CR LF split across reads") << QList<QByteArray>{"a\r", "\nb"} << "a\nb";
    QTest::newRow("CR CR LF is two breaks") << QList<QByteArray>{"a\r\r\nb"} << "a\n\nb";
    QTest::newRow("LF CR is two breaks") << QList<QByteArray>{"a\n\rb"} << "a\n\nb";
    QTest::newRow("CR at end of one read, text in the next")
        << QList<QByteArray>{"a\r", "b"} << "a\nb";
    QTest::newRow("value cut by a read boundary joins up")
        << QList<QByteArray>{"privateKey:MIIB", "VQIB\n"} << "privateKey:MIIBVQIB\n";
    // Characters whose bytes in the system encoding (UTF-8, or a Windows code page such as
    // GBK) are split between reads. A single-byte code page has no such characters.
    const QString chinese = QString::fromUtf8("密码");
    QStringEncoder toSystem(QStringEncoder::System);
    const QByteArray bytes = toSystem.encode(chinese);
    if (!toSystem.hasError() && bytes.size() > chinese.size()) {
        QTest::newRow("character split mid-sequence")
            << QList<QByteArray>{bytes.left(1), bytes.mid(1, bytes.size() - 2), bytes.right(1)}
            << chinese;
    }
    QTest::newRow("zero byte keeps what follows") << QList<QByteArray>{QByteArray("abc\0def\n", 8)}
                                                  << QString(QLatin1StringView("abc\0def\n", 8));
    QTest::newRow("empty read") << QList<QByteArray>{"", "x", ""} << "x";
}

void TestChunkDecoder::decodes()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QString, expected);
    ChunkDecoder decoder;
    QString text;
    for (const QByteArray& piece : pieces)
        text += decoder.decode(piece);
    QCOMPARE(text, expected);
}

void TestChunkDecoder::carriageReturnEndsLineAtOnce()
{
    // The line break shows as soon as the CR arrives, without waiting to see an LF.
    ChunkDecoder decoder;
    QCOMPARE(decoder.decode("line\r"), QStringLiteral("line\n"));
    QCOMPARE(decoder.decode("\nnext"), QStringLiteral("next"));
}

QTEST_APPLESS_MAIN(TestChunkDecoder)
#include "tst_chunkdecoder.moc"
