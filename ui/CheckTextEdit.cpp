/*
 * Keeps the text in one of two states: edited in the document, or held in m_heldText with only a
 * read-only preview in the document. setText() brings line ends to LF, measures the text and picks
 * the state, and display() puts it into effect. Pastes and replaceRange() ask holdIfTooLong()
 * before the document changes, so an overlong text is never laid out first. contentChanged() is
 * emitted once the state is consistent, so that a listener can call text() at once.
 */
#include "CheckTextEdit.h"

#include "CheckTextAccessibility.h"
#include "LineEnds.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace {

// How much of a held text the view shows.
constexpr qsizetype PreviewLineChars = 1000;
// With the limit above, a preview has at most 200 times 1000 characters of the text, plus the
// marks for what was cut.
constexpr qsizetype PreviewLines = 200;

// The line feed is not counted: "ab\ncde" gives 3. An empty text gives 0.
qsizetype longestLine(QStringView text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

bool fitsEditing(QStringView text, qsizetype longest)
{
    // Both limits are inclusive: a line of 5000 characters is still edited, one of 5001 makes the
    // text held.
    return text.size() <= CheckTextEdit::EditableTextLimit &&
           longest <= CheckTextEdit::EditableLineLimit;
}

QString preview(QStringView text)
{
    QString shown;
    qsizetype start = 0;
    for (qsizetype lines = 0; lines < PreviewLines && start < text.size(); ++lines) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.mid(start, end - start);
        if (lines > 0)
            shown += QLatin1Char('\n');
        shown += line.left(PreviewLineChars);
        // A line of 1500 characters shows its first 1000 and an ellipsis.
        if (line.size() > PreviewLineChars)
            shown += QChar(0x2026);
        start = end + 1;
    }
    // Text left over after the last line shown is marked by an ellipsis on a line of its own.
    if (start < text.size())
        shown += QStringLiteral("\n") + QChar(0x2026);
    return shown;
}

} // namespace

CheckTextEdit::CheckTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    installCheckTextAccessibility();
    // Any change made to the document from outside (typing, an undo) is the text again.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText() in display() raises this signal too. Without the guard, showing a preview
        // would at once drop the held text it stands for.
        if (m_setting)
            return;
        if (m_held) {
            m_held = false;
            m_heldText.clear();
            setReadOnly(false);
        }
        emit contentChanged();
    });
}

QString CheckTextEdit::text() const
{
    return m_held ? m_heldText : toPlainText();
}

void CheckTextEdit::setText(const QString& text)
{
    // Line ends come first, because the measuring and the preview split at LF alone.
    const QString whole = withLineFeeds(text);
    m_longestLine = longestLine(whole);
    if (fitsEditing(whole, m_longestLine)) {
        display(whole, false);
        return;
    }
    // Stored before display(), whose contentChanged() may lead a listener to read text().
    m_heldText = whole;
    display(preview(whole), true);
}

void CheckTextEdit::display(const QString& text, bool held)
{
    m_setting = true;
    m_held = held;
    if (!held)
        m_heldText.clear();
    setReadOnly(held);
    setPlainText(text);
    m_setting = false;
    emit contentChanged();
}

QString CheckTextEdit::heldNote() const
{
    if (!m_held)
        return {};
    return QStringLiteral("这段文本太长（%1 个字符，最长一行 %2 个字符），这里只读显示它的开头；"
                          "检查用的是完整文本。按 Delete 清空，或粘贴、打开另一份来替换")
        .arg(m_heldText.size())
        .arg(m_longestLine);
}

bool CheckTextEdit::holdIfTooLong(int start, int end, const QString& text)
{
    // The size after the change, worked out without copying the document. characterCount()
    // includes the closing separator, so replacing 3 of 10 characters with 5 gives 11 - 3 + 5 = 13
    // for a text of 12.
    const qsizetype size = document()->characterCount() - (end - start) + text.size();
    if (fitsEditing(text, longestLine(text)) && size <= EditableTextLimit)
        return false;
    // Positions in a plain text document are positions in its plain text.
    QString whole = toPlainText();
    whole.replace(start, end - start, text);
    setText(whole);
    return true;
}

void CheckTextEdit::insertFromMimeData(const QMimeData* source)
{
    // With no selection both ends are the caret's position, and nothing is taken out.
    if (!m_held && source && source->hasText()) {
        const QTextCursor cursor = textCursor();
        if (holdIfTooLong(cursor.selectionStart(), cursor.selectionEnd(), source->text()))
            return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void CheckTextEdit::replaceRange(int start, int end, const QString& text)
{
    const int characters = document()->characterCount() - 1;
    if (start < 0 || end < start || end > characters)
        return;
    // The range has been checked against the preview, but it does not limit what is replaced.
    if (m_held) {
        setText(text);
        return;
    }
    // Line ends as the rest of the text has them: a CR would make a line of its own.
    const QString inserted = withLineFeeds(text);
    if (holdIfTooLong(start, end, inserted))
        return;
    // A separate cursor leaves the widget's own selection out of the edit. insertText() replaces
    // what this cursor selects, and the resulting textChanged() emits contentChanged().
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
}

void CheckTextEdit::keyPressEvent(QKeyEvent* event)
{
    // The base class does not edit a read-only view, so the keys that replace or clear a held text
    // are handled here; others, such as those that scroll, go on to it.
    if (m_held) {
        if (event->matches(QKeySequence::Paste)) {
            if (const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                data && data->hasText())
                setText(data->text());
            return;
        }
        if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace ||
            event->matches(QKeySequence::Cut)) {
            // An empty text fits editing, so this also makes the area writable again.
            setText({});
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}
