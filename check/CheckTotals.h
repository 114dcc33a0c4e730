#pragma once

#include "FileCheck.h"

#include <QList>

// The counts the summary gives, and the exit status they make.
struct CheckTotals
{
    qsizetype files = 0;
    qsizetype errors = 0;
    qsizetype warnings = 0;
    qsizetype notes = 0;
    qsizetype unread = 0; // files that could not be read
};

CheckTotals totalsOf(const QList<FileCheck>& checks);

// 2 when a file could not be read (the check did not see everything it was asked to), else 1
// when any finding is an error, else 0.
int exitStatus(const CheckTotals& totals);

// Every finding of a file: those about the file itself, then its data source's.
QList<ConfigFinding> allFindings(const FileCheck& check);
