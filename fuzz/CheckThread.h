#pragma once

#include <functional>

// Runs the work on a thread of its own with the stack the 检查 page gives its checks
// (CheckThreadStackSize), and waits for it: a text that needs more stack fails here as it
// would in the window, whatever stack the fuzzer or the replay program's main thread has.
void runOnCheckThread(const std::function<void()>& work);
