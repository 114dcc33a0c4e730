#pragma once

#include "FileCheck.h"

#include <QByteArray>
#include <QList>

// The findings as one JSON document, for tools:
// {"tool", "version", "files": [{"path", "format", "readable", "dataSources": [{"line",
// "verdict", "verdictText", "findings": [...]}], "findings": [...]}], "summary": {"files",
// "errors", "warnings", "notes"}}. A finding is {"line", "level", "code", "message"}; the
// file's own findings are those on the file as a whole (unreadable, too large, no data source).
QByteArray jsonOutput(const QList<FileCheck>& checks);
