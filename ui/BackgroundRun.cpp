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

    RequestGeneration::Ticket ticket = 0;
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
    run->ticket = m_requests.renew();
    QThread* thread = run->thread.get();
    thread->setObjectName(QStringLiteral("BackgroundRun"));
    // The same stack everywhere, so that what runs on one platform runs on all.
    thread->setStackSize(CheckThreadStackSize);
    connect(thread, &QThread::finished, this, [this, ticket = run->ticket] { ended(ticket); });
    m_runs.push_back(std::move(run));
    thread->start();
}

BackgroundRun::Run* BackgroundRun::current() const
{
    const auto found = std::find_if(m_runs.begin(), m_runs.end(), [this](const auto& run) {
        return m_requests.isNewest(run->ticket);
    });
    return found == m_runs.end() ? nullptr : found->get();
}

void BackgroundRun::stopCurrent()
{
    if (Run* run = current())
        run->shared->stop.request();
    m_requests.outdate();
}

void BackgroundRun::ended(RequestGeneration::Ticket ticket)
{
    const auto found = std::find_if(m_runs.begin(), m_runs.end(),
                                    [ticket](const auto& run) { return run->ticket == ticket; });
    if (found == m_runs.end())
        return;
    const std::unique_ptr<Run> endedRun = std::move(*found);
    m_runs.erase(found);
    if (m_requests.isNewest(ticket)) {
        // Ended: no longer the newest request's run, whatever the delivery starts.
        m_requests.outdate();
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
    if (!current() && !m_waiting)
        return;
    stopCurrent();
    m_waiting = nullptr;
    m_abandoned = true;
    updateState();
}

void BackgroundRun::updateState()
{
    if (current() || m_waiting)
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
