#pragma once

#include <QString>

// Why a configuration text could not be read, for tools: a stable code and the line it names.
struct ReadProblem
{
    // "duplicate-key", "too-deep", "alias-bomb", "too-many-settings" (past a bound on size),
    // "no-data-source" (XML without the pool's bean or Resource), "spring-refuses", "stopped"
    // or "malformed" (not well formed, or any other reason). Names apart from those of a file
    // that could not be read at all.
    QString code;
    int line = 0; // 1-based; 0 when the line says none
};

// The problem a reader's line for the user tells of. The readers word each bound and refusal
// in one place (ReadLimits.h, YamlReadWork.h and the readers), and tst_checkreport pins every
// kind to a text that gives it.
ReadProblem readProblemOf(const QString& error);
