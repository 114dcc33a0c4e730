#include "CheckThread.h"

#include "ReadLimits.h"
#include "ThreadLocalEnds.h"

#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef KESTRUNE_FUZZ_STACK_DEPTH
// libFuzzer's record, per thread, of the lowest stack address an instrumented function reached
// (clang's stack-depth coverage, on Linux). libFuzzer reads only its own thread's, so the depth
// reached on the check's thread is handed over: a text that takes a reader deeper is then new
// to the fuzzer, which keeps it and goes on from it.
extern "C" thread_local std::uintptr_t __sancov_lowest_stack;

namespace {

std::uintptr_t frameAddress()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

} // namespace
#endif

void runOnCheckThread(const std::function<void()>& work)
{
    bool ran = false;
    [[maybe_unused]] std::uintptr_t depth = 0;
    readyThreadLocalEnds();
    const std::unique_ptr<QThread> thread(QThread::create([&work, &ran, &depth] {
        ran = true;
#ifdef KESTRUNE_FUZZ_STACK_DEPTH
        const std::uintptr_t top = frameAddress();
        __sancov_lowest_stack = top; // a new thread's starts at 0, which nothing goes below
        work();
        depth = top - std::min(top, __sancov_lowest_stack);
#else
        work();
#endif
    }));
    thread->setStackSize(CheckThreadStackSize);
    thread->start();
    thread->wait();
    // A thread that could not start would pass every input unread.
    if (!ran) {
        std::fputs("the check thread did not start\n", stderr);
        std::abort();
    }
#ifdef KESTRUNE_FUZZ_STACK_DEPTH
    __sancov_lowest_stack = std::min(__sancov_lowest_stack, frameAddress() - depth);
#endif
}
