#include "BackgroundRun.h"

#include "ReadLimits.h"
#include "ThreadLocalEnds.h"

#include <QThread>

#include <algorithm>

struct BackgroundRun::Run
{
    // What the thread and the window's thread share: the thread only reads the stop and
    // writes the result, which is read once the thread has ended.
    struct Shared
    {
        CheckStop stop;
        Delivery result;
    };

    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::unique_ptr<QThread> thread;
};

BackgroundRun::BackgroundRun(std::chrono::milliseconds deadline, QObject* parent)
    : QObject(parent), m_deadline(deadline)
{
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &BackgroundRun::deadlinePassed);
}

BackgroundRun::~BackgroundRun()
{
    // All told first, so that they end side by side.
    for (const std::unique_ptr<Run>& run : m_runs)
        run->shared->stop.request();
    for (const std::unique_ptr<Run>& run : m_runs)
        run->thread->wait();
}

void BackgroundRun::start(Work work)
{
    stopCurrent();
    m_waiting = std::move(work);
    m_abandoned = false;
    if (m_deadline.count() > 0)
        m_deadlineTimer.start(m_deadline);
    launchWaiting();
    updateState();
}

void BackgroundRun::discard()
{
    stopCurrent();
    m_waiting = nullptr;
    m_abandoned = false;
    m_deadlineTimer.stop();
    updateState();
}

void BackgroundRun::launchWaiting()
{
    if (!m_waiting || m_runs.size() >= ThreadLimit)
        return;
    readyThreadLocalEnds();
    auto run = std::make_unique<Run>();
    run->thread.reset(QThread::create([work = std::move(m_waiting), shared = run->shared] {
        try {
            shared->result = work(shared->stop);
        } catch (...) {
            shared->result = nullptr;
        }
    }));
    m_waiting = nullptr;
    QThread* thread = run->thread.get();
    thread->setObjectName(QStringLiteral("BackgroundRun"));
    // The same stack everywhere, so that what runs on one platform runs on all.
    thread->setStackSize(CheckThreadStackSize);
    connect(thread, &QThread::finished, this, [this, run = run.get()] { ended(run); });
    m_current = run.get();
    m_runs.push_back(std::move(run));
    thread->start();
}

void BackgroundRun::stopCurrent()
{
    if (!m_current)
        return;
    m_current->shared->stop.request();
    m_current = nullptr;
}

void BackgroundRun::ended(Run* run)
{
    const auto found =
        std::find_if(m_runs.begin(), m_runs.end(),
                     [run](const std::unique_ptr<Run>& each) { return each.get() == run; });
    if (found == m_runs.end())
        return;
    const std::unique_ptr<Run> endedRun = std::move(*found);
    m_runs.erase(found);
    if (run == m_current) {
        m_current = nullptr;
        m_deadlineTimer.stop();
        if (endedRun->shared->result) {
            // Delivered before the state changes, so that the result is there when it does.
            const Delivery delivery = std::move(endedRun->shared->result);
            delivery();
        }
    }
    launchWaiting();
    updateState();
}

void BackgroundRun::deadlinePassed()
{
    if (!m_current && !m_waiting)
        return;
    stopCurrent();
    m_waiting = nullptr;
    m_abandoned = true;
    updateState();
}

void BackgroundRun::updateState()
{
    if (m_current || m_waiting)
        setState(State::Running);
    else
        setState(m_abandoned ? State::Abandoned : State::Idle);
}

void BackgroundRun::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}
