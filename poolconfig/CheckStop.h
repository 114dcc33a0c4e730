#pragma once

#include <QString>

#include <atomic>

// Asks a check under way to give up. The readers look at it as they go (each YAML event, XML
// token and properties line), so a check nobody waits for any more ends soon, whatever its text.
class CheckStop
{
public:
    void request() noexcept { m_requested.store(true, std::memory_order_relaxed); }
    bool requested() const noexcept { return m_requested.load(std::memory_order_relaxed); }

private:
    std::atomic_bool m_requested{false};
};

inline bool stopRequested(const CheckStop* stop)
{
    return stop && stop->requested();
}

// The reason a stopped reader gives. Nobody waits for the result by then, so it is not shown.
inline QString checkStopped()
{
    return QStringLiteral("检查已停止");
}
