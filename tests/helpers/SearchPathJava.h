#pragma once

#include "JavaFinder.h"

#include <QString>

// The Java launcher that the search path (PATH as it is now) names: only its absolute entries
// are looked in, never the current folder. Empty when there is none.
inline QString javaLauncherOnSearchPath()
{
    return javaLauncherOnPath(JavaSearchRoots::ofThisSystem().pathEntries);
}
