#pragma once

#include <QRect>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The controls every page makes alike, placed where the design has them.

// A push button that Enter in a field does not press: only a click, Space or its own shortcut
// does. Its accessible name is its text until the page gives a better one.
QPushButton* addButton(QWidget* parent, const QString& name, const QString& text,
                       const QRect& geometry = {});

// A one-line field with its caption above it (Caption.h), which also names it.
QLineEdit* addEdit(QWidget* parent, const QString& name, const QString& caption,
                   const QRect& geometry);

// A read-only text the page gives out to copy: selectable with mouse and keyboard, unwrapped,
// in the values' fixed-width face; Tab moves on rather than into it.
QPlainTextEdit* addValueText(QWidget* parent, const QString& name);
