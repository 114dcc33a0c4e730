#pragma once

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>

// How long the window's thread makes a click or a key press wait.
namespace probe_detail {
using namespace std::chrono_literals;
inline constexpr auto ProbeInterval = 10ms;
} // namespace probe_detail

struct StampEvent : QEvent
{
    static QEvent::Type kind()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit StampEvent(Clock::time_point at) : QEvent(kind()), postedAt(at) {}
    Clock::time_point postedAt;
};

// Posts an event to the GUI thread every 10 ms from a thread of its own and records how long
// each one waited: the delay a click or a key press would see. A thread keeps posting even
// while the GUI thread is busy, so a long stall shows in full.
class ResponsivenessProbe : public QObject
{
public:
    ~ResponsivenessProbe() override
    {
        if (m_ticker.joinable())
            stop();
    }

    void start()
    {
        m_worst = {};
        m_running = true;
        m_ticker = std::thread([this] {
            while (m_running) {
                QCoreApplication::postEvent(this, new StampEvent(Clock::now()));
                std::this_thread::sleep_for(probe_detail::ProbeInterval);
            }
        });
    }

    Clock::duration stop()
    {
        m_running = false;
        m_ticker.join();
        QCoreApplication::sendPostedEvents(this, StampEvent::kind());
        return m_worst;
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != StampEvent::kind())
            return QObject::event(event);
        m_worst = std::max(m_worst, Clock::now() - static_cast<StampEvent*>(event)->postedAt);
        return true;
    }

private:
    std::thread m_ticker;
    std::atomic<bool> m_running = false;
    Clock::duration m_worst{};
};
