#pragma once

#include "CaptureThroughput.h"

#include <QMap>
#include <QString>

// Figure 5: figure 2 again with the accessibility bridge on, as with a screen reader
// running. It runs in a fresh bench process whose environment has a private session bus
// with the accessibility bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and a listener registered
// for the events a screen reader follows (ScreenReaderBus).

// Events by kind ("Object:TextChanged:insert").
using EventCounts = QMap<QString, double>;

struct AccessibleCaptureFigures
{
    CaptureSamples capture; // both sides with the bridge on
    // Per Kestrune run, the listener's longest wait for an answer from the window.
    std::vector<double> worstAnswerMs;
    // Per run, the median of each kind; and every event the listener took in.
    EventCounts kestruneEventsPerRun;
    EventCounts widgetEventsPerRun;
    EventCounts allEvents;
    // Characters of text the text events carried, per run (median).
    double kestruneTextPerRun = 0;
    double widgetTextPerRun = 0;
};

// In the parent bench: starts the buses and the listener, runs the figure in a child process
// and reads its figures.
AccessibleCaptureFigures measureCaptureWithScreenReader(int pairs, qint64 floodBytes);

// In the child process (kestrune_bench --accessible-flood <bus address> <pairs> <bytes>):
// measures and prints the figures on standard output. Returns the process's exit code.
int runAccessibleCapture(const QString& accessibilityAddress, int pairs, qint64 floodBytes);
