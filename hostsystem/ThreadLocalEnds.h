#pragma once

// Call before starting a thread that runs Qt code, such as a check: it makes sure the thread's
// thread_local variables are destroyed before their storage is freed when it ends (Qt keeps
// its regular expressions' JIT stack in one). Only MinGW's runtime needs anything done, and
// does it before the program's first thread_local; this call checks that it was done.
void readyThreadLocalEnds();
