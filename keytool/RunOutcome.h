#pragma once

// How a captured run of the key tool ended.
enum class RunOutcome
{
    PipeFailed,         // the child's output pipes could not be made; nothing was started
    ProcessFailed,      // the program was not found or could not be started; no child exists
    Finished,           // the child was started and has ended; all its output was delivered
    OutputLimitReached, // the child wrote more than a run keeps and was stopped
};
