/*
 * Emits lost() when an X11 destroy event names the watched window, and passes every event on to
 * Qt.
 */
#include "WindowLossWatch.h"

#include <xcb/xproto.h>

bool WindowLossWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client.
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window == m_windowId)
        emit lost();
    return false;
}
