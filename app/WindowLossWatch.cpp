#include "WindowLossWatch.h"

#include <QCoreApplication>
#include <QWidget>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && __has_include(<xcb/xproto.h>)
#include <xcb/xproto.h>
#define KESTRUNE_WATCH_XCB 1
#endif

WindowLossWatch::WindowLossWatch(QWidget* window, QObject* parent)
    : QObject(parent), m_windowId(quintptr(window->winId()))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowLossWatch::~WindowLossWatch()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowLossWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
#ifdef KESTRUNE_WATCH_XCB
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window == m_windowId)
        emit lost();
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}
