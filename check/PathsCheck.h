#pragma once

#include "CheckOptions.h"
#include "FileCheck.h"

#include <QList>

// Checks each path in the order given: a file whatever its name, a folder by the files its walk
// finds (ConfigFileWalk.h), in the walk's order.
QList<FileCheck> checkPaths(const CheckOptions& options);
