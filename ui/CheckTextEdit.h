#pragma once

#include <QPlainTextEdit>

// The paste area of the check page. A text the window could not lay out quickly, one with a
// very long line or simply very large, is held whole for the check and shown read-only: its
// first lines, each cut short. Laying out a long line costs time in proportion to its length on
// every keystroke and every paint, and wrapping one of a megabyte took minutes. Delete clears
// such a text, and a paste or an opened file replaces it.
//
// Text arrives by one path however it comes: a paste, a drop, an opened file, or assistive
// technology writing through the area's accessible interface (CheckTextAccessibility).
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
    // Puts text in place of the characters from start to end (positions in the plain text), as
    // a paste puts it in place of the selection: edited in place when the text stays one to
    // edit, held whole otherwise. A held text it replaces whole, as a paste does. A range
    // outside the text changes nothing.
    void replaceRange(int start, int end, const QString& text);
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
    // Holds the text as it would be with text in place of start..end, when that is one too
    // long to edit in place; false, changing nothing, when it is not.
    bool holdIfTooLong(int start, int end, const QString& text);

    QString m_heldText;
    qsizetype m_longestLine = 0;
    bool m_held = false;
    bool m_setting = false;
};
