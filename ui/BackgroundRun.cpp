#include "BackgroundRun.h"

#include <QThread>

BackgroundRun::BackgroundRun(std::chrono::milliseconds deadline, QObject* parent)
    : QObject(parent), m_deadline(deadline)
{
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &BackgroundRun::deadlinePassed);
}

void BackgroundRun::start(Work work)
{
    ++m_generation;
    m_waiting = std::move(work);
    m_lastAbandoned = false;
    // The current run is outdated now: it is left to end on its own if there is room for it.
    if (m_current && !m_left)
        leaveCurrent();
    if (!m_current)
        launchWaiting();
    updateState();
}

void BackgroundRun::discard()
{
    ++m_generation;
    m_waiting = nullptr;
    m_lastAbandoned = false;
    updateState();
}

void BackgroundRun::launchWaiting()
{
    auto run = std::make_unique<Run>();
    run->generation = m_generation;
    run->result = std::make_shared<Delivery>();
    run->thread = QThread::create([work = std::move(m_waiting), result = run->result] {
        try {
            *result = work();
        } catch (...) {
            *result = nullptr;
        }
    });
    m_waiting = nullptr;
    QThread* thread = run->thread;
    thread->setObjectName(QStringLiteral("BackgroundRun"));
    // Never deleted while it runs: a run that never ends keeps its thread object for good.
    connect(thread, &QThread::finished, this, [this, thread] { ended(thread); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_current = std::move(run);
    thread->start();
    if (m_deadline.count() > 0)
        m_deadlineTimer.start(m_deadline);
}

void BackgroundRun::leaveCurrent()
{
    m_left = m_current->thread;
    m_current.reset();
    m_deadlineTimer.stop();
}

void BackgroundRun::ended(QThread* thread)
{
    if (thread == m_left) {
        m_left = nullptr;
        // Room for the current run to be left, if it is outdated or past its deadline.
        if (m_current && (m_waiting || m_current->overdue)) {
            m_lastAbandoned = m_current->overdue && m_current->generation == m_generation;
            leaveCurrent();
        }
    } else if (m_current && thread == m_current->thread) {
        const std::unique_ptr<Run> run = std::move(m_current);
        m_deadlineTimer.stop();
        if (run->generation == m_generation && *run->result) {
            // Delivered before the state changes, so that the result is there when it does.
            const Delivery delivery = std::move(*run->result);
            delivery();
        }
    } else {
        return;
    }
    if (!m_current && m_waiting)
        launchWaiting();
    updateState();
}

void BackgroundRun::deadlinePassed()
{
    if (!m_current)
        return;
    m_current->overdue = true;
    if (!m_left) {
        m_lastAbandoned = m_current->generation == m_generation;
        leaveCurrent();
        if (m_waiting)
            launchWaiting();
    }
    updateState();
}

void BackgroundRun::updateState()
{
    const bool awaited = m_waiting || (m_current && m_current->generation == m_generation);
    if (!awaited)
        setState(m_lastAbandoned ? State::Abandoned : State::Idle);
    else if (m_current && m_current->overdue)
        setState(State::Stalled);
    else
        setState(State::Running);
}

void BackgroundRun::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}
