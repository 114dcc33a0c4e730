#pragma once

#include <QKeySequence>

class QLineEdit;

// Shows or hides the password while its field has the focus, as in password managers.
inline const QKeySequence PasswordVisibilityShortcut(Qt::CTRL | Qt::Key_H);

// Masks the field and puts a show/hide switch inside it, at its trailing edge. The switch's
// text and tooltip follow its state.
void addPasswordVisibilityToggle(QLineEdit* field);
