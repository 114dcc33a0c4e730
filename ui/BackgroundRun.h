#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QThread;

// Runs work off the window's thread and hands back only the newest request's result: a result
// made for an older request is dropped, never shown. Work cannot be stopped once it runs (a
// parser deep inside a text has no way to be told), so an older run is left to end on its own
// in the background, and so is a run past the deadline, whose result is dropped when it comes.
// At most one such left run is alive at a time, so threads that never end cannot pile up:
// while one is, the current run goes on even past its deadline (Stalled) and newer requests
// wait for one of the two to end.
class BackgroundRun : public QObject
{
    Q_OBJECT

public:
    // What to do with a result; called on the window's thread, and only for the newest request.
    using Delivery = std::function<void()>;
    // The work; called on a thread of its own. What it throws is treated as no result.
    using Work = std::function<Delivery()>;

    enum class State
    {
        Idle,      // the newest request's result was delivered, or there was none
        Running,   // the newest request runs, or waits to
        Abandoned, // the newest request's run passed the deadline and was left; no result
        Stalled,   // it passed the deadline while a left run is still alive: both go on, and a
                   // newer request waits for one of them to end
    };
    Q_ENUM(State)

    // A zero deadline: runs are never abandoned for their time.
    explicit BackgroundRun(std::chrono::milliseconds deadline, QObject* parent = nullptr);

    // The newest request: it supersedes every earlier one.
    void start(Work work);
    // Drops every result still to come and the request waiting to run.
    void discard();
    State state() const { return m_state; }

signals:
    void stateChanged(BackgroundRun::State state);

private:
    struct Run
    {
        QThread* thread = nullptr;
        quint64 generation = 0;
        std::shared_ptr<Delivery> result;
        bool overdue = false;
    };

    void launchWaiting();
    void leaveCurrent();
    void ended(QThread* thread);
    void deadlinePassed();
    void updateState();
    void setState(State state);

    std::chrono::milliseconds m_deadline;
    QTimer m_deadlineTimer;
    quint64 m_generation = 0;
    std::unique_ptr<Run> m_current;
    QThread* m_left = nullptr; // the one run left to end on its own
    Work m_waiting;
    bool m_lastAbandoned = false;
    State m_state = State::Idle;
};
