#pragma once

#include "BenchSupport.h"

struct StartUpSamples
{
    // a = kestrune, b = the bare window.
    PairedSamples shownMs;  // process start until the window's first drawing reached the screen
    PairedSamples mappedMs; // process start until the window was mapped
    PairedSamples peakMiB;  // VmHWM once the window has been shown and left alone briefly

    // The bare window with one Chinese label in the form's font, run in the same rounds: what
    // showing Chinese text costs by itself. Round by round like a and b above.
    std::vector<double> textShownMs;
    std::vector<double> textPeakMiB;
};

// Figure 3: the programs started as they are, from outside, on the X server of DISPLAY. Each
// round runs all three, in an order that rotates from round to round; one warm-up round is
// dropped.
StartUpSamples measureStartUp(int rounds);
