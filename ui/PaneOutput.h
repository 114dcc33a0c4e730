#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTimer>

class QPlainTextEdit;

// Writes a run's output at the end of the pane, whatever the user's cursor or selection,
// and without undo history.
//
// Text that arrives while the pane was written less than a moment ago is gathered and
// written together, and a large backlog goes in in slices with the event loop running in
// between: a flood of output then costs few repaints and the window keeps answering. While
// a backlog goes in, the pane is drawn now and then rather than after every slice.
//
// A line longer than the pane can lay out quickly is shown up to a length and then marked
// as cut: the values are read from the captured output, not from the pane.
class PaneOutput : public QObject
{
    Q_OBJECT

public:
    // Written at most this often while output keeps coming; a first piece goes in at once.
    static constexpr int AppendIntervalMs = 20;
    // The most written in one go.
    static constexpr qsizetype SliceLength = 256 * 1024;
    // While a backlog goes in, the pane is drawn at most this often.
    static constexpr int DrawIntervalMs = 50;
    // The most of one line shown; the tool's longest value is a few thousand characters.
    static constexpr qsizetype MaxShownLineLength = 16 * 1024;
    // Ends a line that was cut.
    static constexpr char16_t LineCutMark[] = u" …";

    explicit PaneOutput(QPlainTextEdit* pane, QObject* parent = nullptr);
    ~PaneOutput() override;

    void append(const QString& text);
    // Writes what is pending and then the text, at once; the text in the given format.
    void appendNow(const QString& text, const QTextCharFormat& format = {});
    // Drops what has not been written yet; the next text starts a new line.
    void discard();
    bool hasPending() const { return !m_pending.isEmpty(); }

signals:
    // Everything appended so far is in the pane.
    void drained();

private:
    void writeSlice();
    void clearPending();
    void write(const QString& text, const QTextCharFormat& format = {});
    // Between two slices of a backlog the pane is not drawn, unless it was drawn too long ago.
    void holdDrawing();
    void resumeDrawing();
    // The text with every line cut to the shown length, counting on from earlier text.
    QString boundLines(const QString& text);

    QPointer<QPlainTextEdit> m_pane;
    // Text not written yet, in the pieces it came in: a flood is never copied into one string.
    QList<QString> m_pending;
    qsizetype m_writtenOfFirst = 0; // of the first pending piece
    // Where each slice is gathered from the pieces; kept for the next until a discard, so
    // that a flood does not ask for a fresh slice's memory at every write.
    QString m_slice;
    qsizetype m_lineLength = 0; // of the line still open at the end of what was appended
    QElapsedTimer m_sinceLastWrite;
    QElapsedTimer m_sinceDrawn; // runs while drawing is held
    bool m_drawingHeld = false;
    QTimer m_timer;
};
