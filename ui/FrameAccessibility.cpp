/*
 * Keeps a set of class names and answers Qt's request for an accessible interface with the Window
 * role when a widget of such a class is top-level.
 */
#include "FrameAccessibility.h"

#include <QAccessibleWidget>
#include <QSet>
#include <QWidget>

namespace {

QSet<QString>& frameClasses()
{
    static QSet<QString> classes;
    return classes;
}

QAccessibleInterface* frameInterface(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType() || !frameClasses().contains(className))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Null leaves an embedded widget to Qt's other factories and its default.
    return widget->isWindow() ? new QAccessibleWidget(widget, QAccessible::Window) : nullptr;
}

} // namespace

void reportAsFrame(QWidget* window)
{
    if (frameClasses().isEmpty())
        QAccessible::installFactory(frameInterface);
    frameClasses().insert(QString::fromLatin1(window->metaObject()->className()));
}
