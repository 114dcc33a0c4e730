#pragma once

#include <QList>
#include <QString>

#include <optional>

// One change to a text: the UTF-16 units [start, end) give way to text. An insertion has
// start == end; a removal an empty text.
struct TextReplacement
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
};

using TextReplacements = QList<TextReplacement>;

// The replacements ordered by position; insertions at the same place keep the order they were
// made in. Nothing when two overlap: the edit that made them is wrong, not the text.
std::optional<TextReplacements> orderedReplacements(TextReplacements replacements);

// The text with the ordered replacements made.
QString replaced(const QString& text, const TextReplacements& ordered);

// The line end the text already uses (CR LF or LF, by its first line end), for a line added.
QString lineEndOf(const QString& text);
