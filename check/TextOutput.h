#pragma once

#include "FileCheck.h"

#include <QList>
#include <QString>

// The findings as lines a compiler's would be, which editors and build logs link to their
// place: "FILE:LINE: level: message [code]", or "FILE: level: message [code]" for one that
// concerns no single line; then a summary. Quiet leaves the notes out of the lines, not out of
// the summary.
QString textOutput(const QList<FileCheck>& checks, bool quiet);
