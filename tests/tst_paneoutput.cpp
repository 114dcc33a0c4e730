/*
 * Drives a PaneOutput that writes into a real QPlainTextEdit and checks the pane's text, the
 * drained signal and the state between writes. The tests of gathering, slicing and discarding
 * first append a short text, which is written at once, so that what follows has to wait. They then
 * run the event loop, mostly by waiting for drained, because pending text is written from there.
 * Signal spies and connections are set up before the append they observe, as a write can happen
 * inside the call.
 */
#include "PaneOutput.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// How output reaches the pane: at once when it comes slowly, in gathered slices when it
// floods, and always whole.
class TestPaneOutput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstPieceShowsAtOnce();
    void quickFollowersAreGatheredNotLost();
    void floodGoesInSlicesWithEventsBetween();
    void backlogIsDrawnNowAndThenAndAtItsEnd();
    void surrogatePairIsNeverSplit();
    void discardDropsWhatIsNotWritten();
    void overlongLinesAreCutAndMarked_data();
    void overlongLinesAreCutAndMarked();

private:
    std::unique_ptr<QPlainTextEdit> m_pane;
};

void TestPaneOutput::init()
{
    m_pane = std::make_unique<QPlainTextEdit>();
    m_pane->show();
}

void TestPaneOutput::cleanup()
{
    // The PaneOutput holding this pane's pointer is a local of the test function, so it is already
    // gone when the pane is deleted.
    m_pane.reset();
}

void TestPaneOutput::overlongLinesAreCutAndMarked_data()
{
    const qsizetype max = PaneOutput::MaxShownLineLength;
    const QString mark = QString::fromUtf16(PaneOutput::LineCutMark);
    const QString full(max, QLatin1Char('a'));
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a line of the shown length stays whole")
        << QStringList{full + "\nnext\n"} << full + "\nnext\n";
    QTest::newRow("one character more is cut, the next line is whole")
        << QStringList{full + "b\nnext\n"} << full + mark + "\nnext\n";
    // The a's fill max - 1 places and "b" takes the last one. "c" brings the mark, the d's vanish
    // without a second mark, and the line break lets "x" show again.
    QTest::newRow("a line growing over many pieces is cut once")
        << QStringList{full.first(max - 1), "bc", QString(3 * max, QLatin1Char('d')), "\nx"}
        << full.first(max - 1) + "b" + mark + "\nx";
    QTest::newRow("a line one character too long after a short one")
        << QStringList{"short\n" + full + "b\n"} << "short\n" + full + mark + "\n";
    QTest::newRow("several long lines in one piece")
        << QStringList{full + "1\n" + full + "2\n"} << full + mark + "\n" + full + mark + "\n";
    // The emoji takes two UTF-16 units and only one place is left, so the whole pair is dropped
    // and the line shows max - 1 characters before the mark.
    QTest::newRow("a surrogate pair at the cut is not split")
        << QStringList{full.first(max - 1) + QString::fromUtf8("😀") + "z\n"}
        << full.first(max - 1) + mark + "\n";
}

// The pane lays out a line of any length slowly; the values are read elsewhere.
void TestPaneOutput::overlongLinesAreCutAndMarked()
{
    QFETCH(QStringList, pieces);
    QFETCH(QString, shown);
    PaneOutput output(m_pane.get());
    QSignalSpy drained(&output, &PaneOutput::drained);
    for (const QString& piece : pieces)
        output.append(piece);
    // Pieces after the first may still be waiting, so the event loop has to run before the text is
    // compared.
    QTRY_VERIFY(!output.hasPending());
    QCOMPARE(m_pane->toPlainText(), shown);

    // Text after a discard starts a fresh line, whatever the line before had reached.
    output.discard();
    m_pane->clear();
    output.appendNow(QStringLiteral("fresh"));
    QCOMPARE(m_pane->toPlainText(), QStringLiteral("fresh"));
}

void TestPaneOutput::firstPieceShowsAtOnce()
{
    PaneOutput output(m_pane.get());
    QSignalSpy drained(&output, &PaneOutput::drained);
    output.append(QStringLiteral("privateKey:ABC"));
    QCOMPARE(m_pane->toPlainText(), QStringLiteral("privateKey:ABC"));
    // No event loop has run since the append, so both the write and the signal came from within
    // the call.
    QCOMPARE(drained.size(), 1);
    QVERIFY(!output.hasPending());
}

void TestPaneOutput::quickFollowersAreGatheredNotLost()
{
    PaneOutput output(m_pane.get());
    QSignalSpy drained(&output, &PaneOutput::drained);
    output.append(QStringLiteral("a\n"));
    output.append(QStringLiteral("b"));
    output.append(QStringLiteral("c\n"));
    QVERIFY(output.hasPending());
    QVERIFY(drained.wait(1000));
    QCOMPARE(m_pane->toPlainText(), QStringLiteral("a\nbc\n"));
    // One signal is for "a\n", written at once, and one for "b" and "c\n", which were gathered and
    // written together.
    QCOMPARE(drained.size(), 2);
}

void TestPaneOutput::floodGoesInSlicesWithEventsBetween()
{
    PaneOutput output(m_pane.get());
    output.append(QStringLiteral("start\n")); // the next append finds the pane just written
    QString flood;
    // The loop stops at three slices or just beyond, and whatever goes beyond needs a fourth
    // write.
    for (int line = 0; flood.size() < 3 * PaneOutput::SliceLength; ++line)
        flood += QStringLiteral("line %1 %2\n").arg(line).arg(QString(80, QLatin1Char('x')));

    int writes = 0;
    connect(m_pane->document(), &QTextDocument::contentsChanged, this, [&] { ++writes; });
    bool eventsRan = false;
    QSignalSpy drained(&output, &PaneOutput::drained);
    output.append(flood);
    // The timer counts only if it fires while the flood is still being written. Once drained has
    // been emitted, the lambda leaves eventsRan as it was.
    QTimer::singleShot(0, this, [&] { eventsRan = !drained.isEmpty() ? eventsRan : true; });

    QVERIFY(drained.wait(5000));
    QCOMPARE(m_pane->toPlainText(), QStringLiteral("start\n") + flood);
    QVERIFY2(writes >= 4, qPrintable(QString::number(writes)));
    QVERIFY2(eventsRan, "the window handles its events while a flood is written");
}

void TestPaneOutput::backlogIsDrawnNowAndThenAndAtItsEnd()
{
    PaneOutput output(m_pane.get());
    output.append(QStringLiteral("start\n"));
    const QString flood = QString(99, QLatin1Char('x')) + QLatin1Char('\n');
    QList<bool> drawnAtWrite;
    // Sampled inside the change signal, this shows whether the pane would repaint for that very
    // write.
    connect(m_pane->document(), &QTextDocument::contentsChanged, this,
            [&] { drawnAtWrite.append(m_pane->updatesEnabled()); });
    QSignalSpy drained(&output, &PaneOutput::drained);
    // Each line has 100 characters, so the integer division leaves the backlog at most 99
    // characters short of four slices.
    output.append(flood.repeated(4 * PaneOutput::SliceLength / flood.size()));
    QVERIFY(drained.wait(5000));
    QVERIFY2(drawnAtWrite.size() >= 4, qPrintable(QString::number(drawnAtWrite.size())));
    QVERIFY2(!drawnAtWrite.first(), "a slice with more to come is not drawn on its own");
    QVERIFY2(drawnAtWrite.last(), "the end of a backlog is drawn");
    QVERIFY(m_pane->updatesEnabled());

    // Dropping a backlog leaves the pane drawn as usual.
    QSignalSpy written(m_pane->document(), &QTextDocument::contentsChanged);
    output.append(flood.repeated(4 * PaneOutput::SliceLength / flood.size()));
    QVERIFY(written.wait(5000));
    // Part of the backlog is written and the rest still waits, so updates may be switched off
    // here. Without a last slice to come, discard itself has to leave them on.
    output.discard();
    QVERIFY(m_pane->updatesEnabled());
}

void TestPaneOutput::surrogatePairIsNeverSplit()
{
    PaneOutput output(m_pane.get());
    output.append(QStringLiteral("start\n"));
    // A character outside the BMP straddles the slice boundary.
    QString text;
    // The text stops one unit short of a slice, so the high surrogate would be the slice's last
    // unit and the low one the next slice's first. The line breaks, one every 100 characters, keep
    // the cutting of long lines out of this test.
    while (text.size() < PaneOutput::SliceLength - 1)
        text += text.size() % 100 == 99 ? QLatin1Char('\n') : QLatin1Char('a');
    text += QString::fromUcs4(U"\U0001F511");
    text += QStringLiteral("tail");
    QStringList seen;
    // A pair split between two writes would show here as a lone high surrogate at the end of the
    // pane's text.
    connect(m_pane->document(), &QTextDocument::contentsChanged, this,
            [&] { seen.append(m_pane->toPlainText().right(1)); });
    QSignalSpy drained(&output, &PaneOutput::drained);
    output.append(text);
    QVERIFY(drained.wait(5000));
    for (const QString& last : seen)
        QVERIFY(!last.at(0).isHighSurrogate());
    QCOMPARE(m_pane->toPlainText(), QStringLiteral("start\n") + text);
}

void TestPaneOutput::discardDropsWhatIsNotWritten()
{
    PaneOutput output(m_pane.get());
    output.append(QStringLiteral("shown\n"));
    output.append(QStringLiteral("dropped\n"));
    output.discard();
    QVERIFY(!output.hasPending());
    // Waiting several intervals gives a timer left over from the second append time to fire, which
    // would bring the dropped text back.
    QTest::qWait(3 * PaneOutput::AppendIntervalMs);
    QCOMPARE(m_pane->toPlainText(), QStringLiteral("shown\n"));
}

QTEST_MAIN(TestPaneOutput)
#include "tst_paneoutput.moc"
