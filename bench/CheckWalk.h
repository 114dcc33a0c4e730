#pragma once

#include "BenchSupport.h"

#include <QString>

struct CheckWalkFigures
{
    int treeFiles = 0;    // files in the generated tree
    int checkedFiles = 0; // files the check says it checked there
    // a = kestrune-check over the tree, b = one file of it: the cost of a walk against the
    // same number of one-file runs, as a hook calling it file by file would pay.
    PairedSamples treeAgainstOneMs;
    // a = kestrune-check over the tree, b = find and cat reading every file of it: the
    // check's work beyond reading the files.
    PairedSamples treeAgainstReadingMs;
    // a = kestrune-check on one file, b = kestrune-check --version: the check beyond the
    // program's start.
    PairedSamples oneAgainstStartMs;
    QString treeSummary; // the check's last line over the tree
};

// Figure 7: the console program checking a generated repository of modules × 25 files
// (bench/ConfigTree.h) and one file of it, each run started with QProcess until it ends.
CheckWalkFigures measureCheckWalk(const QString& program, int modules, int pairs);
