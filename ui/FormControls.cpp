/*
 * Creates buttons, captioned fields and read-only texts as children of the given parent, which
 * deletes them, so callers keep plain pointers.
 */
#include "FormControls.h"

#include "Caption.h"
#include "DesignFont.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

QPushButton* addButton(QWidget* parent, const QString& name, const QString& text,
                       const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // A default QRect has zero width and height and so is invalid: such a button waits for the
    // page to place it.
    if (geometry.isValid())
        button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setAccessibleName(text);
    return button;
}

QLineEdit* addEdit(QWidget* parent, const QString& name, const QString& caption,
                   const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    addCaption(caption, edit);
    return edit;
}

QPlainTextEdit* addValueText(QWidget* parent, const QString& name)
{
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(name);
    text->setReadOnly(true);
    // Set after setReadOnly(), which replaces the interaction flags with its own.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setTabChangesFocus(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(fixedWidthDesignFont(DesignFontPixelSize));
    return text;
}
