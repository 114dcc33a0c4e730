/*
 * Keeps the watch installed as an application-wide event filter exactly as long as it lives,
 * within the application object's lifetime.
 */
#include "WindowLossWatch.h"

#include <QCoreApplication>
#include <QWidget>

WindowLossWatch::WindowLossWatch(QWidget* window, QObject* parent)
    : QObject(parent), m_windowId(quintptr(window->winId()))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowLossWatch::~WindowLossWatch()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}
