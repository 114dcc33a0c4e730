/*
 * Gives combo boxes that are not editable an accessible interface that reads its text from the
 * combo on each request. comboInterface() makes a ComboAccessible for them, once
 * installComboAccessibility() has registered it.
 */
#include "ComboAccessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

class ComboAccessible : public QAccessibleWidget
{
public:
    explicit ComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            // A name set on the widget wins. Without one the current text serves as the name, so
            // name and value are then the same.
            if (!combo()->accessibleName().isEmpty())
                return combo()->accessibleName();
            return combo()->currentText();
        case QAccessible::Value:
            return combo()->currentText();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    // The list it drops down, as in Qt's own interface.
    int childCount() const override { return combo()->view() ? 1 : 0; }

    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && combo()->view()
                   ? QAccessible::queryAccessibleInterface(combo()->view())
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Must agree with child(): the drop-down list is index 0, and anything else is no child.
        return child && combo()->view() && child->object() == combo()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* comboInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String(QComboBox::staticMetaObject.className()))
        return nullptr;
    // An editable combo box gets null here, which leaves it to Qt's own interface. This is decided
    // when the interface is made.
    auto* combo = qobject_cast<QComboBox*>(object);
    return combo && !combo->isEditable() ? new ComboAccessible(combo) : nullptr;
}

} // namespace

void installComboAccessibility()
{
    // A local static is initialised once, so later calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(comboInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
