#include "CheckThreadRun.h"

#include "ReadLimits.h"
#include "ThreadLocalEnds.h"

#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>

void runOnCheckThread(const std::function<void()>& work)
{
    bool ran = false;
    readyThreadLocalEnds();
    const std::unique_ptr<QThread> thread(QThread::create([&work, &ran] {
        ran = true;
        work();
    }));
    thread->setStackSize(CheckThreadStackSize);
    thread->start();
    thread->wait();
    // A thread that could not start would pass every file unchecked.
    if (!ran) {
        std::fputs("kestrune-check: the check thread did not start\n", stderr);
        std::exit(2);
    }
}
