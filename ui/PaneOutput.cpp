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

PaneOutput::~PaneOutput()
{
    resumeDrawing();
}

QString PaneOutput::boundLines(const QString& text)
{
    // Usually no line is too long: then the text goes on as it is. Line by line, as the
    // search for a line break is much faster than a look at every character.
    qsizetype lineLength = m_lineLength;
    bool tooLong = false;
    for (qsizetype from = 0; !tooLong;) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), from);
        lineLength += (lineEnd < 0 ? text.size() : lineEnd) - from;
        tooLong = lineLength > MaxShownLineLength;
        if (lineEnd < 0)
            break;
        lineLength = 0;
        from = lineEnd + 1;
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
    m_pending.append(text);
    if (m_timer.isActive())
        return;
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
    resumeDrawing();
    if (hasPending()) {
        QString pending = m_pending.takeFirst().sliced(m_writtenOfFirst);
        for (const QString& piece : std::as_const(m_pending))
            pending += piece;
        write(pending);
    }
    write(boundLines(text), format);
    clearPending();
    m_sinceLastWrite.start();
}

void PaneOutput::discard()
{
    m_timer.stop();
    resumeDrawing();
    clearPending();
    m_slice = QString();
    m_lineLength = 0;
}

void PaneOutput::clearPending()
{
    m_pending.clear();
    m_writtenOfFirst = 0;
}

void PaneOutput::writeSlice()
{
    // As much as fits in a slice, gathered in a buffer that is kept from write to write.
    m_slice.reserve(SliceLength);
    m_slice.resize(0); // keeps the memory
    while (!m_pending.isEmpty() && m_slice.size() < SliceLength) {
        const QString& first = m_pending.first();
        const qsizetype rest = first.size() - m_writtenOfFirst;
        qsizetype length = qMin(SliceLength - m_slice.size(), rest);
        // Never split a surrogate pair between two writes.
        if (length < rest && length > 0 &&
            first.at(m_writtenOfFirst + length - 1).isHighSurrogate())
            --length;
        if (length == 0)
            break;
        m_slice += QStringView(first).sliced(m_writtenOfFirst, length);
        m_writtenOfFirst += length;
        if (m_writtenOfFirst == first.size()) {
            m_pending.removeFirst();
            m_writtenOfFirst = 0;
        }
    }
    if (hasPending())
        holdDrawing();
    else
        resumeDrawing();
    write(m_slice);
    m_sinceLastWrite.start();
    if (hasPending()) {
        m_timer.start(0); // let the window handle its events, then go on
        return;
    }
    clearPending();
    emit drained();
}

void PaneOutput::holdDrawing()
{
    if (!m_drawingHeld) {
        // The slice before was drawn; the next few are not.
        m_drawingHeld = true;
        m_pane->setUpdatesEnabled(false);
        m_sinceDrawn.start();
    } else if (m_sinceDrawn.elapsed() >= DrawIntervalMs) {
        // This slice is drawn, then drawing is held again from the next.
        resumeDrawing();
    }
}

void PaneOutput::resumeDrawing()
{
    if (!m_drawingHeld)
        return;
    m_drawingHeld = false;
    if (m_pane)
        m_pane->setUpdatesEnabled(true); // and draws it anew
}

void PaneOutput::write(const QString& text, const QTextCharFormat& format)
{
    QScrollBar* scrollBar = m_pane->verticalScrollBar();
    const bool followEnd = scrollBar->value() == scrollBar->maximum();

    QTextDocument* document = m_pane->document();
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    document->setUndoRedoEnabled(false);
    // Always an explicit format: the cursor would otherwise carry on the last one written.
    end.insertText(text, format);
    document->setUndoRedoEnabled(true);

    if (followEnd)
        scrollBar->setValue(scrollBar->maximum());
}
