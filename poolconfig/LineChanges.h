#pragma once

#include "ConfigEdit.h"
#include "TextReplacement.h"

// The lines the ordered replacements change, old and new, for the preview. Worked out from
// where the replacements are, so a mebibyte of text costs one pass over it, not a diff of it:
// the lines around each group of replacements are compared, the lines alike at either end of
// the group left out, and the rest paired in order (a line added or removed where one side has
// more). Lines end at LF, CR LF or a lone CR, as every reader of the formats takes them.
QList<ConfigLineChange> lineChanges(const QString& oldText, const TextReplacements& ordered);
