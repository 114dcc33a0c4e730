/*
 * Lets assistive technology read and write a CheckTextEdit. installCheckTextAccessibility()
 * registers the factory checkTextInterface(), which makes a CheckTextAccessible for such a widget.
 * Reading goes to the widget's document, so while a text is held the reader gets the preview on
 * the screen, and offsets are positions in that document. Writing goes through write() to
 * CheckTextEdit::replaceRange(), which decides whether the text is edited in place or held. The
 * free functions above the class turn a character format into the attribute string that
 * attributes() returns.
 */
#include "CheckTextAccessibility.h"

#include "CheckTextEdit.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <tuple>

namespace {

// A font family as a text attribute value: quoted, with the characters that delimit attributes
// escaped.
QString quotedFamily(QString family)
{
    // The backslash has to come first: escaped later, it would double the backslashes just added
    // for the other characters. In this order a:b becomes a\:b.
    for (const QChar special : {u'\\', u':', u',', u'=', u';', u'"'})
        family.replace(special, QStringLiteral("\\") + special);
    return QLatin1Char('"') + family + QLatin1Char('"');
}

QString rgb(const QColor& colour)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

QString underlineStyle(const QTextCharFormat& format)
{
    // An empty result means no underline, and textAttributes() then leaves both underline
    // attributes out. A format without an underline style can still be underlined through its
    // font, so that is asked too.
    switch (format.underlineStyle()) {
    case QTextCharFormat::NoUnderline:
        return format.font().underline() ? QStringLiteral("solid") : QString();
    case QTextCharFormat::SingleUnderline:
        return QStringLiteral("solid");
    case QTextCharFormat::DashUnderline:
    case QTextCharFormat::DotLine:
        return QStringLiteral("dash");
    case QTextCharFormat::DashDotLine:
        return QStringLiteral("dot-dash");
    case QTextCharFormat::DashDotDotLine:
        return QStringLiteral("dot-dot-dash");
    case QTextCharFormat::WaveUnderline:
    case QTextCharFormat::SpellCheckUnderline:
        return QStringLiteral("wave");
    }
    return {};
}

// The text attributes of a run of one format, in the IAccessible2 names that Qt's bridges pass
// on.
QString textAttributes(const QTextCharFormat& format, const QTextBlock& block)
{
    QString attributes;
    const auto add = [&](const char* name, const QString& value) {
        attributes += QLatin1String(name) + QLatin1Char(':') + value + QLatin1Char(';');
    };
    const QFont font = format.font();
    if (!font.family().isEmpty())
        add("font-family", quotedFamily(font.family()));
    if (const int points = int(font.pointSize()); points != 0)
        add("font-size", QStringLiteral("%1pt").arg(points));
    // Two values cover the whole scale of weights: anything above Normal, such as Medium or
    // DemiBold, is told as bold, and lighter weights as normal.
    add("font-weight",
        font.weight() > QFont::Normal ? QStringLiteral("bold") : QStringLiteral("normal"));
    add("font-style", font.style() == QFont::StyleItalic    ? QStringLiteral("italic")
                      : font.style() == QFont::StyleOblique ? QStringLiteral("oblique")
                                                            : QStringLiteral("normal"));
    if (const QString underline = underlineStyle(format); !underline.isEmpty()) {
        add("text-underline-style", underline);
        add("text-underline-type", QStringLiteral("single"));
    }
    if (block.textDirection() == Qt::RightToLeft)
        add("writing-mode", QStringLiteral("rl"));
    const QTextCharFormat::VerticalAlignment position = format.verticalAlignment();
    add("text-position", position == QTextCharFormat::AlignSubScript ? QStringLiteral("sub")
                         : position == QTextCharFormat::AlignSuperScript
                             ? QStringLiteral("super")
                             : QStringLiteral("baseline"));
    // Only a solid brush is told as one colour. A format that sets no background has no brush here
    // and adds no attribute; the foreground below is treated the same way.
    if (format.background().style() == Qt::SolidPattern)
        add("background-color", rgb(format.background().color()));
    if (format.foreground().style() == Qt::SolidPattern)
        add("color", rgb(format.foreground().color()));
    // The mask keeps just the horizontal flags. Without it a combined value such as AlignLeft |
    // AlignVCenter would match none of the cases.
    switch (block.blockFormat().alignment() &
            (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) {
    case Qt::AlignLeft:
        add("text-align", QStringLiteral("left"));
        break;
    case Qt::AlignRight:
        add("text-align", QStringLiteral("right"));
        break;
    case Qt::AlignHCenter:
        add("text-align", QStringLiteral("center"));
        break;
    case Qt::AlignJustify:
        add("text-align", QStringLiteral("justify"));
        break;
    }
    return attributes;
}

class CheckTextAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface
{
public:
    explicit CheckTextAccessible(CheckTextEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }

    // The result is a void pointer that the caller turns straight into the interface it asked for.
    // With several base classes each base has an address of its own inside the object, so the
    // static_cast must pick the right one before the type is lost.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // A held text makes the widget read-only, so it is announced as read-only here, although
        // write() still lets it be replaced.
        state.selectableText = true;
        state.multiLine = true;
        if (edit()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        return type == QAccessible::Value ? edit()->toPlainText() : QAccessibleWidget::text(type);
    }

    void setText(QAccessible::Text type, const QString& text) override
    {
        // The range is the whole of what the document shows. For a held text that is the preview,
        // but replaceRange() then replaces the held text entirely.
        if (type == QAccessible::Value)
            write(0, characterCount(), text);
        else
            QAccessibleWidget::setText(type, text);
    }

    // Writing.
    void deleteText(int start, int end) override { write(start, end, {}); }
    // An insertion is the replacement of an empty range, as a deletion is a replacement by
    // nothing, so all three edits obey the same checks.
    void insertText(int offset, const QString& text) override { write(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override { write(start, end, text); }

    // Reading: the text, as the view shows it.
    int characterCount() const override { return document()->characterCount() - 1; }

    QString text(int start, int end) const override
    {
        // The end may equal characterCount(), which leaves out the separator that closes every
        // document. A range outside the text gives an empty string, because a cursor refuses such
        // a position and stays where it was.
        if (start < 0 || end < start || end > characterCount())
            return {};
        QTextCursor range(document());
        range.setPosition(start);
        range.setPosition(end, QTextCursor::KeepAnchor);
        // The cursor gives line breaks as paragraph separators. Each is swapped for one line feed,
        // so lengths and offsets stay the same: in "ab\ncd" the range 1 to 4 gives "b\nc".
        return range.selectedText().replace(QChar(QChar::ParagraphSeparator), u'\n');
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override
    {
        return textAround(offset, boundary, 0, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override
    {
        return textAround(offset, boundary, -1, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override
    {
        return textAround(offset, boundary, 1, start, end);
    }

    QString attributes(int offset, int* start, int* end) const override
    {
        // -2 asks for the cursor's place; at the very end, for the last character's.
        if (offset == -2)
            offset = cursorPosition();
        // In a text of 5 characters, offset 5 becomes 4. In an empty text it becomes -1, so the
        // check below reports no run at all.
        const int characters = characterCount();
        if (offset == -1 || offset == characters)
            offset = characters - 1;
        if (offset < 0 || offset > characters) {
            *start = *end = -1;
            return {};
        }
        const QTextBlock block = document()->findBlock(offset);
        // A block's length counts its closing separator, so this is where the next line starts.
        const int blockEnd = block.position() + block.length();
        // The run of one format around the offset, within its line.
        QTextCharFormat format = block.charFormat();
        *start = block.position();
        *end = blockEnd;
        // Each fragment that ends before the offset moves the start forward. When none contains
        // the offset, it stands on the line's separator, and the run goes from the last fragment
        // to the block's end in the block's own format. In "ab\ncd" with one format, offset 2
        // gives the run 2 to 3.
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.contains(offset)) {
                format = fragment.charFormat();
                *start = qMax(fragment.position(), block.position());
                *end = qMin(fragment.position() + fragment.length(), blockEnd);
                break;
            }
            *start = fragment.position() + fragment.length();
        }
        return textAttributes(format, block);
    }

    // The caret and the selection.
    int cursorPosition() const override { return edit()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        // textCursor() returns a copy, so the move shows only once setTextCursor() puts it back.
        // Moving without KeepAnchor also drops any selection.
        QTextCursor cursor = edit()->textCursor();
        cursor.setPosition(position);
        edit()->setTextCursor(cursor);
    }
    int selectionCount() const override { return edit()->textCursor().hasSelection() ? 1 : 0; }
    // Both ends are 0 when there is no such selection. The smaller position comes first, whichever
    // end the caret is at.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        const QTextCursor cursor = edit()->textCursor();
        if (index == 0 && cursor.hasSelection()) {
            *start = cursor.selectionStart();
            *end = cursor.selectionEnd();
        }
    }
    void setSelection(int index, int start, int end) override
    {
        // The widget has a single selection, index 0; other indexes are ignored. For the same
        // reason addSelection() replaces the present selection instead of adding one.
        if (index != 0)
            return;
        QTextCursor cursor = edit()->textCursor();
        // The anchor goes to start and the caret to end, so an end before start selects backwards.
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        edit()->setTextCursor(cursor);
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        QTextCursor cursor = edit()->textCursor();
        // Only the anchor moves, to the caret; the caret keeps its place.
        cursor.clearSelection();
        edit()->setTextCursor(cursor);
    }

    // Where the characters are on the screen.
    QRect characterRect(int offset) const override
    {
        // text() checks the range, so a negative offset, or one at the end of the text, comes back
        // empty and gives an empty rectangle.
        const QString character = text(offset, offset + 1);
        if (character.isEmpty())
            return {};
        QTextCursor at(document());
        at.setPosition(offset);
        const QRect caret = edit()->cursorRect(at);
        // A line feed has no width of its own and gets a rectangle of the caret's height alone.
        // Other characters are measured singly in the document's default font.
        const int width =
            character == QLatin1String("\n")
                ? 0
                : QFontMetrics(document()->defaultFont()).horizontalAdvance(character);
        // cursorRect() answers in the viewport's coordinates, while accessibility works in those
        // of the screen.
        return QRect(edit()->viewport()->mapToGlobal(caret.topLeft()),
                     QSize(width, caret.height()));
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint inView = edit()->viewport()->mapFromGlobal(point);
        // cursorForPosition() gives the nearest place even for a point outside the view, so such
        // points must be turned away first.
        if (!edit()->viewport()->rect().contains(inView))
            return -1;
        return edit()->cursorForPosition(inView).position();
    }

    // As Qt's own interface for plain text editors: the view is not scrolled.
    void scrollToSubstring(int, int) override {}

private:
    // The cast holds because the constructor takes nothing but a CheckTextEdit.
    CheckTextEdit* edit() const { return static_cast<CheckTextEdit*>(widget()); }
    QTextDocument* document() const { return edit()->document(); }

    // A read-only area takes no text, but a held text is replaced as a paste replaces it.
    void write(int start, int end, const QString& text)
    {
        if (!edit()->isReadOnly() || edit()->isHeld())
            edit()->replaceRange(start, end, text);
    }

    // The item of the boundary's kind at the offset, or the one before or after it.
    QString textAround(int offset, QAccessible::TextBoundaryType boundary, int step, int* start,
                       int* end) const
    {
        *start = *end = -1;
        const int characters = characterCount();
        if (offset < 0 || offset > characters)
            return {};
        QTextCursor at(document());
        at.setPosition(offset);
        // The first call finds the item around the offset; for a neighbour the cursor is moved out
        // of that item and the question is asked again. By characters in "abc", offset 1 gives the
        // item 1 to 2, "b"; the one before is found from position 0 and is "a", the one after from
        // position 2 and is "c".
        auto [first, last] = QAccessible::qAccessibleTextBoundaryHelper(at, boundary);
        if (step < 0) {
            // Nothing comes before the first item: the answer is an empty range at 0, unlike the
            // -1 of an invalid offset.
            if (first <= 0) {
                *start = *end = 0;
                return {};
            }
            at.setPosition(first - 1);
            std::tie(first, last) = QAccessible::qAccessibleTextBoundaryHelper(at, boundary);
        } else if (step > 0) {
            // The clamp keeps the position within the text, where the cursor accepts it.
            at.setPosition(qMin(last, characters));
            std::tie(first, last) = QAccessible::qAccessibleTextBoundaryHelper(at, boundary);
        }
        *start = first;
        *end = last;
        return text(first, last);
    }
};

// Qt offers an object's class name and then those of its base classes, so a null result means that
// this factory passes and the search goes on. An interface that is returned belongs to Qt, which
// deletes it.
QAccessibleInterface* checkTextInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String(CheckTextEdit::staticMetaObject.className()))
        return nullptr;
    auto* edit = qobject_cast<CheckTextEdit*>(object);
    return edit ? new CheckTextAccessible(edit) : nullptr;
}

} // namespace

void installCheckTextAccessibility()
{
    // Qt keeps a factory function once, however often it is passed, so each CheckTextEdit can call
    // this from its constructor.
    QAccessible::installFactory(checkTextInterface);
}
