/*
 * Drives a CheckTextEdit through its accessible interface, as a screen reader would, and looks at
 * the results from the widget's side. The write tests take a starting text, apply one edit and
 * check the whole text, whether it is held, and how often contentChanged fired. The read test puts
 * the same text into a plain QPlainTextEdit of equal font and size and expects matching answers at
 * chosen offsets. The last test turns offsets into screen rectangles and back.
 */
#include "CheckTextEdit.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>

namespace {

// The offsets in this file are counted on this text. The first line has 36 characters and its
// break is at 36, so the second line starts at 37 and runs to its break at 88.
const QString Config = QStringLiteral("spring.datasource.druid.password=abc\n"
                                      "# A comment. Another sentence follows, then a word.\n"
                                      "\n"
                                      "spring.datasource.druid.filter.config.enabled=true\n");

// One line of 1,048,578 characters, the two in front included, without a line break.
QString oneMiBLine()
{
    return QStringLiteral("# ") + QString(1024 * 1024, QLatin1Char('x'));
}

// Ends the whole run when an interface is missing, so callers use the result without a null check.
// Qt's accessibility cache owns the interface, so callers must not delete it.
QAccessibleInterface* accessibleOf(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face || !face->textInterface() || !face->editableTextInterface())
        qFatal("%s has no editable text interface", widget->metaObject()->className());
    return face;
}

} // namespace

// The check page's text area as assistive technology meets it: text written through its
// accessible interface goes the way a paste goes, and reading it gives what reading any plain
// text editor gives.
class TestCheckTextAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void writesArriveAsAPasteDoes_data();
    void writesArriveAsAPasteDoes();
    void readsAsAPlainTextEditorReads_data();
    void readsAsAPlainTextEditorReads();
    void characterPlacesAreWhereTheCharactersAre();
};

using AccessibleWrite = std::function<void(QAccessibleInterface*)>;
// Lets a table row carry the edit itself as a function, to be run once the widget exists.
Q_DECLARE_METATYPE(AccessibleWrite)

void TestCheckTextAccessibility::writesArriveAsAPasteDoes_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<AccessibleWrite>("write");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("held");

    const QString big = oneMiBLine();
    // The returned function runs later, in the test, when these parameters are long gone. It has
    // to capture them by copy.
    const auto insert = [](int offset, const QString& text) {
        return AccessibleWrite([=](QAccessibleInterface* face) {
            face->editableTextInterface()->insertText(offset, text);
        });
    };
    const auto replace = [](int start, int end, const QString& text) {
        return AccessibleWrite([=](QAccessibleInterface* face) {
            face->editableTextInterface()->replaceText(start, end, text);
        });
    };
    const auto value = [](const QString& text) {
        return AccessibleWrite(
            [=](QAccessibleInterface* face) { face->setText(QAccessible::Value, text); });
    };
    // Offsets 0 up to but not including 37: the first line with its break.
    const AccessibleWrite removeFirstLine = [](QAccessibleInterface* face) {
        face->editableTextInterface()->deleteText(0, 37);
    };

    // Short texts are edited in place, where they are put.
    QTest::newRow("short insertion")
        << Config << insert(37, QStringLiteral("# note\n"))
        << Config.left(37) + QStringLiteral("# note\n") + Config.mid(37) << false;
    // The range covers "bc" and the line break, so the first two lines join into "password=axyz# A
    // comment.".
    QTest::newRow("short replacement")
        << Config << replace(34, 37, QStringLiteral("xyz"))
        << QString(Config).replace(34, 3, QStringLiteral("xyz")) << false;
    QTest::newRow("deletion") << Config << removeFirstLine << Config.mid(37) << false;
    // A CR LF in the value comes back as a single LF.
    QTest::newRow("short value") << Config << value(QStringLiteral("a=1\r\nb=2"))
                                 << QStringLiteral("a=1\nb=2") << false;
    // A very long one is held, as a paste of it would be, and kept whole.
    QTest::newRow("a line of 1 MiB inserted")
        << Config << insert(37, big + QLatin1Char('\n'))
        << Config.left(37) + big + QLatin1Char('\n') + Config.mid(37) << true;
    // The range stops before the break at 36, so the long line stays apart from the comment line
    // below it.
    QTest::newRow("a line of 1 MiB replacing a line")
        << Config << replace(0, 36, big) << big + Config.mid(36) << true;
    QTest::newRow("a line of 1 MiB as the value") << Config << value(big) << big << true;
    // A held text is replaced whole, as a paste replaces it, or cleared, as Delete clears it.
    QTest::newRow("insertion into a held text")
        << big << insert(3, QStringLiteral("a=1")) << QStringLiteral("a=1") << false;
    // Only 37 characters are asked to go, but the expected text is empty: a held text is not
    // edited in part.
    QTest::newRow("deletion in a held text") << big << removeFirstLine << QString() << false;
    // Nothing outside the text.
    QTest::newRow("insertion past the end")
        << Config << insert(int(Config.size()) + 1, big) << Config << false;
    // The end lies before the start. Such a write must be ignored altogether, even though its text
    // is long enough to be held.
    QTest::newRow("reversed range") << Config << replace(5, 2, big) << Config << false;
}

// text() gives the full content, while the blocks are what the document lays out, so a held text
// can be complete and still keep its blocks short. The limit is raised by one because a block's
// length counts its separator.
void TestCheckTextAccessibility::writesArriveAsAPasteDoes()
{
    QFETCH(QString, before);
    QFETCH(AccessibleWrite, write);
    QFETCH(QString, after);
    QFETCH(bool, held);
    CheckTextEdit edit;
    edit.resize(360, 120);
    edit.show();
    edit.setText(before);
    int changes = 0;
    // Connected after the starting text is set, so only the write is counted.
    connect(&edit, &CheckTextEdit::contentChanged, this, [&] { ++changes; });

    write(accessibleOf(&edit));

    QCOMPARE(edit.isHeld(), held);
    QCOMPARE(edit.isReadOnly(), held);
    // Compared by hand, so that a failure prints 80 characters and not a line of 1 MiB.
    QVERIFY2(edit.text() == after, qPrintable(edit.text().left(80)));
    // One signal for each write that changes the text, even when it replaces the whole of it, and
    // none for a write that is refused.
    QCOMPARE(changes, after == before ? 0 : 1);
    // What is laid out stays small whatever was written.
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        QVERIFY(block.length() <= CheckTextEdit::EditableLineLimit + 1);
    if (!held) {
        // Still a text to type in.
        edit.moveCursor(QTextCursor::End);
        // Keys go to the caret, hence the move to the end first. A held text is read-only and
        // would not take the key.
        QTest::keyClicks(&edit, QStringLiteral("z"));
        QCOMPARE(edit.text(), after + QLatin1Char('z'));
    }
}

void TestCheckTextAccessibility::readsAsAPlainTextEditorReads_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("configuration") << Config;
    // 180 characters with no line break or space, a sentence end at each third one. In a narrow
    // area the line boundaries come from wrapping alone.
    QTest::newRow("Chinese, wrapped") << QString::fromUtf8("密码。").repeated(60);
    QTest::newRow("one word") << QStringLiteral("word");
    QTest::newRow("empty") << QString();
}

// Qt's own interface for a plain text editor is the reference, read on a twin of the area.
void TestCheckTextAccessibility::readsAsAPlainTextEditorReads()
{
    QFETCH(QString, text);
    CheckTextEdit edit;
    QPlainTextEdit twin;
    // Font and size must be equal, or the two would wrap at different places and disagree on line
    // boundaries. The cast gives both list entries one type.
    for (QPlainTextEdit* each : {static_cast<QPlainTextEdit*>(&edit), &twin}) {
        each->setFont(QFont(QStringLiteral("Monospace"), 10));
        each->resize(360, 120);
        each->show();
    }
    edit.setText(text);
    twin.setPlainText(text);
    // Both windows have to be on screen first, so that the layouts being compared are the final
    // ones.
    QVERIFY(QTest::qWaitForWindowExposed(&edit) && QTest::qWaitForWindowExposed(&twin));
    QAccessibleInterface* ours = accessibleOf(&edit);
    QAccessibleInterface* qts = accessibleOf(&twin);
    QAccessibleTextInterface* ourText = ours->textInterface();
    QAccessibleTextInterface* qtText = qts->textInterface();

    QCOMPARE(ours->role(), qts->role());
    const QAccessible::State ourState = ours->state();
    const QAccessible::State qtState = qts->state();
    QCOMPARE(ourState.editable, qtState.editable);
    QCOMPARE(ourState.readOnly, qtState.readOnly);
    QCOMPARE(ourState.multiLine, qtState.multiLine);
    QCOMPARE(ourState.selectableText, qtState.selectableText);
    QCOMPARE(ourState.focusable, qtState.focusable);
    QCOMPARE(ours->text(QAccessible::Value), qts->text(QAccessible::Value));
    const int count = qtText->characterCount();
    QCOMPARE(ourText->characterCount(), count);
    QCOMPARE(ourText->text(0, count), qtText->text(0, count));

    // Both ends, the middle and the place after the last character. A short text drops what falls
    // outside it: with "word", offset 5 is skipped, and an empty text leaves only 0.
    const QList<int> offsets{0, 1, 5, count / 2, count - 1, count};
    for (const int offset : offsets) {
        if (offset < 0 || offset > count)
            continue;
        const QString where = QStringLiteral("offset %1").arg(offset);
        for (const auto boundary :
             {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
              QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary}) {
            int ourStart = 0, ourEnd = 0, qtStart = 0, qtEnd = 0;
            const QString at = ourText->textAtOffset(offset, boundary, &ourStart, &ourEnd);
            QCOMPARE(at, qtText->textAtOffset(offset, boundary, &qtStart, &qtEnd));
            QCOMPARE(std::pair(ourStart, ourEnd), std::pair(qtStart, qtEnd));
            const QString after = ourText->textAfterOffset(offset, boundary, &ourStart, &ourEnd);
            QVERIFY2(after == qtText->textAfterOffset(offset, boundary, &qtStart, &qtEnd),
                     qPrintable(where));
            QCOMPARE(std::pair(ourStart, ourEnd), std::pair(qtStart, qtEnd));
            // Qt's gives the item at the offset again when there is none before it.
            qtText->textAtOffset(offset, boundary, &qtStart, &qtEnd);
            // An item that starts at 0 has nothing before it, so it is skipped: in "word", the
            // word at offset 2 starts at 0.
            if (qtStart > 0) {
                const QString before =
                    ourText->textBeforeOffset(offset, boundary, &ourStart, &ourEnd);
                QVERIFY2(before == qtText->textBeforeOffset(offset, boundary, &qtStart, &qtEnd),
                         qPrintable(where));
                QCOMPARE(std::pair(ourStart, ourEnd), std::pair(qtStart, qtEnd));
            }
        }
        int ourStart = 0, ourEnd = 0, qtStart = 0, qtEnd = 0;
        QCOMPARE(ourText->attributes(offset, &ourStart, &ourEnd),
                 qtText->attributes(offset, &qtStart, &qtEnd));
        QCOMPARE(std::pair(ourStart, ourEnd), std::pair(qtStart, qtEnd));
    }

    // The caret and the selection, set through either, read the same.
    if (count >= 3) {
        ourText->setSelection(0, 1, count - 1);
        qtText->setSelection(0, 1, count - 1);
        QCOMPARE(ourText->selectionCount(), qtText->selectionCount());
        int ourStart = 0, ourEnd = 0, qtStart = 0, qtEnd = 0;
        ourText->selection(0, &ourStart, &ourEnd);
        qtText->selection(0, &qtStart, &qtEnd);
        QCOMPARE(std::pair(ourStart, ourEnd), std::pair(qtStart, qtEnd));
        // Read from the widgets' own cursors, which shows that the interface moved the real
        // selection and does not just repeat what it was told.
        QCOMPARE(edit.textCursor().selectedText(), twin.textCursor().selectedText());
        QCOMPARE(ourText->cursorPosition(), qtText->cursorPosition());
        ourText->removeSelection(0);
        QCOMPARE(ourText->selectionCount(), 0);
        ourText->setCursorPosition(2);
        // This too is asked of the widget, not of the interface that set it.
        QCOMPARE(edit.textCursor().position(), 2);
    }
}

// Where a character is drawn and which character is at a point answer each other.
void TestCheckTextAccessibility::characterPlacesAreWhereTheCharactersAre()
{
    CheckTextEdit edit;
    edit.resize(360, 120);
    edit.show();
    edit.setText(Config);
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QAccessibleTextInterface* text = accessibleOf(&edit)->textInterface();
    // Accessible rectangles are in screen coordinates, so the viewport is mapped to them before
    // comparing.
    const QRect view(edit.viewport()->mapToGlobal(QPoint(0, 0)), edit.viewport()->size());
    // Offsets 0 and 7 lie on the first line, 40 and 80 on the second.
    for (const int offset : {0, 7, 40, 80}) {
        const QRect place = text->characterRect(offset);
        QVERIFY2(view.contains(place), qPrintable(QStringLiteral("offset %1").arg(offset)));
        QVERIFY(place.width() > 0 && place.height() > 0);
        // The point lies a quarter of the width left of the centre, clear of the character's edges
        // and of the middle, where the nearest caret place changes to the next character.
        QCOMPARE(text->offsetAtPoint(place.center() - QPoint(place.width() / 4, 0)), offset);
    }
    // Lines below one another, and nothing outside the view.
    QVERIFY(text->characterRect(40).top() > text->characterRect(0).bottom());
    // A point outside the view gives -1, and an offset past the end an empty rectangle; neither is
    // moved to the nearest character.
    QCOMPARE(text->offsetAtPoint(view.bottomRight() + QPoint(10, 10)), -1);
    QCOMPARE(text->characterRect(int(Config.size()) + 5), QRect());
}

// Widgets are shown, so a full QApplication is needed.
QTEST_MAIN(TestCheckTextAccessibility)
#include "tst_checktextaccessibility.moc"
