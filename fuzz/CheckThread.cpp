#include "CheckThread.h"

#include "ReadLimits.h"

#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>

void runOnCheckThread(const std::function<void()>& work)
{
    bool ran = false;
    const std::unique_ptr<QThread> thread(QThread::create([&work, &ran] {
        ran = true;
        work();
    }));
    thread->setStackSize(CheckThreadStackSize);
    thread->start();
    thread->wait();
    // A thread that could not start would pass every input unread.
    if (!ran) {
        std::fputs("the check thread did not start\n", stderr);
        std::abort();
    }
}
