#pragma once

#include "BenchSupport.h"

struct StartUpSamples
{
    // a = kestrune, b = the bare window.
    PairedSamples shownMs;  // process start until the window's first drawing reached the screen
    PairedSamples mappedMs; // process start until the window was mapped
    PairedSamples peakMiB;  // VmHWM once the window has been shown and left alone briefly
};

// Figure 3: both programs started as they are, from outside, on the X server of DISPLAY.
StartUpSamples measureStartUp(int pairs);
