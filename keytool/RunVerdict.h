#pragma once

#include "ExtractValues.h"
#include "GenerateReport.h"

#include <QString>

// What is known of a run of the key tool once it has ended.
struct EndedRun
{
    int exitCode = 0;
    bool crashed = false;
    qint64 stoppedAtBytes = 0; // the output limit it was stopped at; 0 when it ended by itself
    QString standardOutput;    // at least every line that carries a value's marker
    QString errorOutput;
};

struct RunVerdict
{
    GenerateReport report;
    ExtractedValues values; // what the output held; a set to use only when Verified
};

// How a run that ended went, for the password it was given: stopped at the output limit, a
// failure of the tool, values missing from its output, values that do not belong together,
// or a verified set.
RunVerdict judgeRun(const EndedRun& run, const QString& password);
