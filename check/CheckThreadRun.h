#pragma once

#include <functional>

// Runs the work on a thread of its own with the stack the 检查 page gives its checks
// (CheckThreadStackSize), and waits for it to end: a text that checks in the window checks
// here, with the same bounds, whatever stack the program's main thread has.
void runOnCheckThread(const std::function<void()>& work);
