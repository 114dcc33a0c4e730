#include "ThreadLocalEnds.h"

#include <QtGlobal>

#if defined(__MINGW32__) && defined(__GLIBCXX__)
// libstdc++'s, which Qt calls: the MinGW runtime has a function of the same name, which a
// program may otherwise be linked with.
extern "C" __declspec(dllimport) int __cxa_thread_atexit(void (*destructor)(void*), void* object,
                                                         void* module) noexcept;

namespace {

// MinGW's GCC keeps thread_local variables in emulated TLS. A thread's emulated TLS and its
// thread_local destructors are two pthread keys, handled at the thread's end in the order the
// keys were made; made the usual way round (the TLS key first), the destructors run on memory
// already freed. Qt 6.4 keeps its regular expressions' JIT stack in a thread_local with a
// destructor, so a check thread may fault as it ends. Wine carries on past the fault with a
// lock of winpthreads still held, and the program then hangs at its exit, waiting for that
// lock. Asking for a thread_local destructor before the program's first thread_local, here
// before every other initializer, makes the destructors' key the first.
struct ThreadLocalDestructorsFirst
{
    bool asked = false;

    ThreadLocalDestructorsFirst()
    {
        asked = __cxa_thread_atexit([](void*) {}, nullptr, nullptr) == 0;
    }
};
__attribute__((init_priority(101))) ThreadLocalDestructorsFirst threadLocalDestructorsFirst;

} // namespace

void readyThreadLocalEnds()
{
    // Also what links this file, and so its initializer, into every program that starts one.
    if (!threadLocalDestructorsFirst.asked)
        qFatal("thread_local destructors were not set up before the first thread_local");
}
#else
// Native thread_local variables: nothing to set up.
void readyThreadLocalEnds() {}
#endif
