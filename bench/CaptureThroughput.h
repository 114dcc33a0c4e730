#pragma once

#include "BenchSupport.h"

#include <QtGlobal>

class TForm1;

struct CaptureSamples
{
    // Milliseconds: a = Generate pressed until the fields are filled, with the child flooding
    // the pane; b = the same text inserted straight into a plain QPlainTextEdit.
    PairedSamples ms;
    qint64 bytes = 0;
    // Per Generate run, the longest an event posted to the window waited to be handled.
    std::vector<double> worstEventDelayMs;
};

// Told just before and just after every run of either side, outside the timed part.
class CaptureRunWatcher
{
public:
    enum class Side
    {
        Kestrune,
        Widget
    };
    virtual ~CaptureRunWatcher() = default;
    virtual void beforeRun() = 0;
    virtual void afterRun(Side side) = 0;
};

// Figure 2. A fake "java" first on PATH makes Generate run the native child, which writes
// floodBytes of 100-character lines and then the three marked lines.
CaptureSamples measureCaptureThroughput(TForm1& form, int pairs, qint64 floodBytes,
                                        CaptureRunWatcher* watcher = nullptr);
