#pragma once

#include "CheckStop.h"
#include "RequestGeneration.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QThread;

// Runs work off the window's thread and hands back only the newest request's result. Each run
// has a stop of its own, which its work tests as it goes: a run superseded by a newer request,
// discarded, or past the deadline is told to stop, and whatever it returns is dropped, never
// shown. A stopped run ends on its own thread; the window's thread never waits for it, except
// when the runner itself is destroyed, which stops and joins every thread it started.
//
// While a stopped run is still ending, the newest request runs beside it, so a slow stop does
// not hold the next result back; at most ThreadLimit threads are alive at once, and a request
// with no room waits for one of them to end.
class BackgroundRun : public QObject
{
    Q_OBJECT

public:
    // What to do with a result; called on the window's thread, and only for the newest request.
    using Delivery = std::function<void()>;
    // The work; called on a thread of its own, which it should leave soon once stop is
    // requested. What it throws is treated as no result.
    using Work = std::function<Delivery(const CheckStop& stop)>;

    enum class State
    {
        Idle,      // the newest request's result was delivered, or there was none
        Running,   // the newest request runs, or waits for room to
        Abandoned, // the newest request passed the deadline and was stopped; no result
    };
    Q_ENUM(State)

    // The newest request's run and one stopped run still ending.
    static constexpr std::size_t ThreadLimit = 2;

    // A zero deadline: runs are never stopped for their time.
    explicit BackgroundRun(std::chrono::milliseconds deadline, QObject* parent = nullptr);
    // Stops every run and waits until each thread has ended.
    ~BackgroundRun() override;

    // The newest request: it supersedes every earlier one.
    void start(Work work);
    // Stops the run under way and drops the request waiting to run.
    void discard();
    State state() const { return m_state; }

signals:
    void stateChanged(BackgroundRun::State state);

private:
    struct Run;

    void launchWaiting();
    void stopCurrent();
    void ended(RequestGeneration::Ticket ticket);
    void deadlinePassed();
    void updateState();
    void setState(State state);
    // The newest request's run, while it runs and is not stopped; null otherwise.
    Run* current() const;

    std::chrono::milliseconds m_deadline;
    QTimer m_deadlineTimer;                   // the newest request's, from the moment it is made
    std::vector<std::unique_ptr<Run>> m_runs; // every thread started and not yet ended
    // Each run's ticket is taken as it starts; a request, a discard or the deadline outdates it.
    RequestGeneration m_requests;
    Work m_waiting; // the newest request, while there is no room to run it
    bool m_abandoned = false;
    State m_state = State::Idle;
};
