#pragma once

#include <QLineEdit>
#include <QWidget>

// Which kind of widget the look is drawing or colouring.

template <typename Widget> bool is(const QWidget* widget)
{
    return qobject_cast<const Widget*>(widget) != nullptr;
}

inline bool hasAncestor(const QWidget* widget, bool (*matches)(const QWidget*))
{
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (matches(parent))
            return true;
    }
    return false;
}

// A line edit of its own, not the editor inside a combo or spin box.
inline bool isField(const QWidget* widget)
{
    if (!is<QLineEdit>(widget))
        return false;
    const QWidget* parent = widget->parentWidget();
    return !parent || !(parent->inherits("QComboBox") || parent->inherits("QAbstractSpinBox"));
}

inline bool isToolTip(const QWidget* widget)
{
    return widget && widget->inherits("QTipLabel");
}
