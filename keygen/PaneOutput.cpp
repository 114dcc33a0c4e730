/*
 * Feeds text to the pane in slices so that a flood of output leaves the window responsive.
 * Incoming text is first cut to the permitted line length, then queued; a single-shot timer spaces
 * the writes, and drained() is emitted when a slice empties the queue. The line count runs on from
 * one piece of text to the next, so text has to pass through boundLines() once and in order.
 */
#include "PaneOutput.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

PaneOutput::PaneOutput(QPlainTextEdit* pane, QObject* parent) : QObject(parent), m_pane(pane)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PaneOutput::writeSlice);
}

// Were the limit 10, a first piece of 12 characters would show 10 plus the mark and leave the
// count at 11. A following piece of 3 on the same line then finds no room and adds neither text
// nor a second mark, until a line feed resets the count.
QString PaneOutput::boundLines(const QString& text)
{
    // Usually no line is too long: then the text goes on as it is.
    qsizetype lineLength = m_lineLength;
    bool tooLong = false;
    for (const QChar c : text) {
        lineLength = c == QLatin1Char('\n') ? 0 : lineLength + 1;
        tooLong = tooLong || lineLength > MaxShownLineLength;
    }
    if (!tooLong) {
        m_lineLength = lineLength;
        return text;
    }

    QString shown;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
        const qsizetype room = qMax<qsizetype>(0, MaxShownLineLength - m_lineLength);
        qsizetype take = qMin(end - from, room);
        // Cutting after a high surrogate would leave half a character before the mark.
        if (take > 0 && take < end - from && text.at(from + take - 1).isHighSurrogate())
            --take;
        shown += QStringView(text).sliced(from, take);
        if (take < end - from && m_lineLength <= MaxShownLineLength)
            shown += QStringView(LineCutMark);
        // Past the shown length, counting goes on only to know the mark was set.
        m_lineLength += take < end - from ? MaxShownLineLength + 1 - m_lineLength : take;
        if (lineEnd < 0)
            break;
        shown += QLatin1Char('\n');
        m_lineLength = 0;
        from = lineEnd + 1;
    }
    return shown;
}

void PaneOutput::append(const QString& incoming)
{
    if (incoming.isEmpty())
        return;
    const QString text = boundLines(incoming);
    if (text.isEmpty())
        return;
    m_pending += text;
    if (m_timer.isActive())
        return;
    // With no write yet, the interval counts as passed, so the first text shows at once.
    const qint64 sinceLast =
        m_sinceLastWrite.isValid() ? m_sinceLastWrite.elapsed() : qint64(AppendIntervalMs);
    if (sinceLast >= AppendIntervalMs)
        writeSlice();
    else
        m_timer.start(int(AppendIntervalMs - sinceLast));
}

void PaneOutput::appendNow(const QString& text, const QTextCharFormat& format)
{
    m_timer.stop();
    // This text was bounded when queued, so the line count already stands at its end and the new
    // text continues from there.
    if (hasPending())
        write(m_pending.sliced(m_written));
    write(boundLines(text), format);
    clearPending();
    m_sinceLastWrite.start();
}

void PaneOutput::discard()
{
    m_timer.stop();
    clearPending();
    // A run dropped in the middle of a line must not use up the room of the next run's first line.
    m_lineLength = 0;
}

void PaneOutput::clearPending()
{
    m_pending.clear();
    m_written = 0;
}

void PaneOutput::writeSlice()
{
    qsizetype length = qMin(SliceLength, m_pending.size() - m_written);
    // Never split a surrogate pair between two writes.
    if (m_written + length < m_pending.size() &&
        m_pending.at(m_written + length - 1).isHighSurrogate())
        --length;
    write(m_pending.sliced(m_written, length));
    // Moving an offset avoids shifting the rest of the queue after every slice.
    m_written += length;
    m_sinceLastWrite.start();
    if (hasPending()) {
        m_timer.start(0); // let the window handle its events, then go on
        return;
    }
    clearPending();
    // Comes last, with the queue already empty, because a listener may read the pane or call
    // appendNow() from inside the signal.
    emit drained();
}

void PaneOutput::write(const QString& text, const QTextCharFormat& format)
{
    QScrollBar* scrollBar = m_pane->verticalScrollBar();
    // Read before inserting, since new text can raise the maximum; a user who has scrolled up
    // stays put.
    const bool followEnd = scrollBar->value() == scrollBar->maximum();

    QTextDocument* document = m_pane->document();
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    // Switching undo off keeps this text from being recorded as an undo step, and also clears the
    // steps recorded earlier.
    document->setUndoRedoEnabled(false);
    // Always an explicit format: the cursor would otherwise carry on the last one written.
    end.insertText(text, format);
    document->setUndoRedoEnabled(true);

    if (followEnd)
        scrollBar->setValue(scrollBar->maximum());
}
