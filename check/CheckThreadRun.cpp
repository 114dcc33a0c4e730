#include "CheckThreadRun.h"

#include "ReadLimits.h"
#include "ThreadLocalEnds.h"

#include <QThread>

#include <openssl/crypto.h>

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
        // The thread's OpenSSL state (its error queue) is freed here, on the thread itself:
        // wait() returns before the thread's own end frees it, and the program, exiting at
        // once, may end OpenSSL first and leave it lost.
        OPENSSL_thread_stop();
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
