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

void PaneOutput::append(const QString& text)
{
    if (text.isEmpty())
        return;
    m_pending += text;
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
    if (hasPending())
        write(m_pending.sliced(m_written));
    write(text, format);
    clearPending();
    m_sinceLastWrite.start();
}

void PaneOutput::discard()
{
    m_timer.stop();
    clearPending();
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
    m_written += length;
    m_sinceLastWrite.start();
    if (hasPending()) {
        m_timer.start(0); // let the window handle its events, then go on
        return;
    }
    clearPending();
    emit drained();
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
