#pragma once

#include <QObject>

#include <utility>

// Tells the newest request from the ones it replaced. Each request takes a ticket as it is made;
// whatever comes back later is used only while its ticket is still the newest, so the result
// of a request that was replaced, stopped or dropped is never used. Tickets are counted up and
// never handed out twice, unlike the address of an object deleted and made again.
class RequestGeneration
{
public:
    using Ticket = quint64;

    // A new request: every ticket handed out before is outdated.
    Ticket renew() { return ++m_newest; }
    // Outdates every ticket handed out, with no new request.
    void outdate() { ++m_newest; }

    Ticket newest() const { return m_newest; }
    bool isNewest(Ticket ticket) const { return ticket == m_newest; }

    // Calls work from the context's event loop, unless the newest ticket has changed by then.
    // The generation must live as long as the context: a member of it.
    template <typename Work> void later(QObject* context, Work work) const
    {
        QMetaObject::invokeMethod(
            context,
            [this, ticket = m_newest, work = std::move(work)]() mutable {
                if (isNewest(ticket))
                    work();
            },
            Qt::QueuedConnection);
    }

private:
    Ticket m_newest = 0;
};
