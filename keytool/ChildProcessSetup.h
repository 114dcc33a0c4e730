#pragma once

#include "KeyToolCommand.h"
#include "RunOutcome.h"

#include <QProcess>

// The platform-specific part of starting the key tool: ChildProcessSetupUnix.cpp and
// ChildProcessSetupWindows.cpp, one of which CMake builds.

// Sets program and arguments so that each argument reaches the child whole, keeps the child
// without a console window on Windows, gives it a UTF-8 locale on Unix, and ties its life to
// this program's: on Linux it is killed when this program ends, on Windows it is held in a
// job that the system closes when this program ends. (On macOS an orderly end stops it.)
void setUpChildProcess(QProcess& process, const KeyToolCommand& command);

// Called as soon as a start has failed: tells a start that failed for want of pipes (file
// descriptors or handles exhausted) from a program that could not be started.
RunOutcome startFailureOutcome();
