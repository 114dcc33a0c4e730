#pragma once

#include <QString>
#include <QtGlobal>

// Figure 4: a key tool that misbehaves (floods, writes one endless line). Each case runs in a
// fresh process of the bench, so its peak memory is its own.
struct MisbehavingCase
{
    const char* name;
    const char* mode; // of capture_child
    qint64 bytes;
};

struct MisbehavingFigures
{
    double peakMiB = 0;       // VmHWM of the process that ran the window
    double worstDelayMs = 0;  // longest wait of a posted event, press to end of the run
    double secondPressMs = 0; // a press while the flood runs, until the new run is under way
    double exitMs = 0;        // Exit while the flood runs, until the window is closed
    QString status;           // the status bar at the end of the run
};

// In the parent bench: runs one case in a child process and reads its figures.
MisbehavingFigures measureMisbehavingTool(const MisbehavingCase& flood);

// In the child process (kestrune_bench --misbehaving <mode> <bytes>): runs the case and
// prints its figures on standard output. Returns the process's exit code.
int runMisbehavingCase(const QString& mode, qint64 bytes);
