#pragma once

#include <QPlainTextEdit>

// The paste area of the check page. A text the window could not lay out quickly, one with a
// very long line or simply very large, is held whole for the check and shown read-only: its
// first lines, each cut short. Laying out a long line costs time in proportion to its length on
// every keystroke and every paint, and wrapping one of a megabyte took minutes. Delete clears
// such a text, and a paste or an opened file replaces it.
class CheckTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    // Texts beyond these are held rather than edited.
    static constexpr qsizetype EditableLineLimit = 5000;
    static constexpr qsizetype EditableTextLimit = 2 * 1024 * 1024;

    explicit CheckTextEdit(QWidget* parent = nullptr);

    // The whole text, as the check reads it; its line ends are LF.
    QString text() const;
    // Replaces the whole text, as opening a file does.
    void setText(const QString& text);
    bool isHeld() const { return m_held; }
    // What the view shows of a held text and why; empty when the text is edited in place.
    QString heldNote() const;

signals:
    // The whole text has changed.
    void contentChanged();

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void display(const QString& text, bool held);

    QString m_heldText;
    qsizetype m_longestLine = 0;
    bool m_held = false;
    bool m_setting = false;
};
