/*
 * Applies many edits to one text in a single pass: replaced copies the stretches between them, so
 * it needs the sorted, non-overlapping list that orderedReplacements gives.
 */
#include "TextReplacement.h"

#include <algorithm>

std::optional<TextReplacements> orderedReplacements(TextReplacements replacements)
{
    // Stable, so insertions at the same offset keep the order they came in.
    std::stable_sort(
        replacements.begin(), replacements.end(),
        [](const TextReplacement& a, const TextReplacement& b) { return a.start < b.start; });
    for (qsizetype i = 1; i < replacements.size(); ++i) {
        // Ranges may touch: 3 to 5 followed by 5 to 7 passes, followed by 4 to 6 it does not.
        if (replacements[i].start < replacements[i - 1].end)
            return std::nullopt;
    }
    return replacements;
}

QString replaced(const QString& text, const TextReplacements& ordered)
{
    QString result;
    result.reserve(text.size());
    qsizetype at = 0;
    for (const TextReplacement& replacement : ordered) {
        result += QStringView(text).mid(at, replacement.start - at);
        result += replacement.text;
        at = replacement.end;
    }
    result += QStringView(text).mid(at);
    return result;
}

QString lineEndOf(const QString& text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    // The first line end decides for the whole text.
    return end > 0 && text[end - 1] == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
}
