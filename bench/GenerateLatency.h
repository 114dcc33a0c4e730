#pragma once

#include "BenchSupport.h"

class TForm1;

struct LatencySamples
{
    // Milliseconds: a = Generate pressed on the form until its three fields are filled, b = the
    // bare key tool command as a user types it (java -cp <jar> <class> <password>, no JVM
    // options) run directly with QProcess until it has finished.
    PairedSamples ms;
    // Per Generate run: from the moment the form's QProcess saw its child exit until the fields
    // were filled, the part of a run after the tool that is Kestrune's alone.
    std::vector<double> afterChildMs;
    // Milliseconds the press (a) and QProcess::start() (b) took to return: starting the child,
    // plus for the press everything Kestrune does before that.
    PairedSamples startCallMs;
    // KiB resident in the JVM waiting in reserve, read once it has the tool loaded.
    std::vector<double> reserveKiB;
};

enum class PressKind
{
    JvmInReserve,   // later presses: the JVM put in reserve after the last run is waiting
    JarNamedBefore, // the first press with a jar named 2 s before
    NoJvmWaiting,   // the jar named at the press: the press starts its own JVM
};

// Figure 1.
LatencySamples measureGenerateLatency(TForm1& form, int pairs, PressKind kind);
