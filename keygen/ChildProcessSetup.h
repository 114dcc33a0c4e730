#pragma once

#include "KeyToolCommand.h"
#include "RunOutcome.h"

#include <QProcess>

// The platform-specific part of starting the key tool, kept in this one place.

// Sets program and arguments so that each argument reaches the child whole, and keeps the
// child without a console window on Windows.
void prepareChildProcess(QProcess& process, const KeyToolCommand& command);

// Tells a start that failed for want of pipes (file descriptors or handles exhausted)
// from a program that could not be started.
RunOutcome startFailureOutcome(const QProcess& process);
