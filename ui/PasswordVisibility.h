#pragma once

class QLineEdit;

// Masks the field and puts a show/hide switch inside it, at its trailing edge.
void addPasswordVisibilityToggle(QLineEdit* field);
