/*
 * Turns a list of text replacements into pairs of old and new lines with their numbers.
 * lineChanges finds the lines each group of replacements touches, rebuilds just that region with
 * the replacements applied, and trims the lines that came out the same. The replacements must be
 * sorted by start and must not overlap, and their offsets all refer to the old text.
 */
#include "LineChanges.h"

#include <algorithm>
#include <vector>

namespace {

// Where each line starts; a line's end (LF, CR LF, a lone CR) belongs to it.
std::vector<qsizetype> lineStarts(QStringView text)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (text[i] == u'\n' || text[i] == u'\r')
            starts.push_back(i + 1);
    }
    return starts;
}

// The lines of a text, each with its end.
QList<QStringView> linesOf(QStringView text)
{
    QList<QStringView> lines;
    const std::vector<qsizetype> starts = lineStarts(text);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        // Drops the empty line after a final line end.
        if (end > starts[i])
            lines.append(text.mid(starts[i], end - starts[i]));
    }
    return lines;
}

QString withoutLineEnd(QStringView line)
{
    while (!line.isEmpty() && (line.back() == u'\n' || line.back() == u'\r'))
        line.chop(1);
    return line.toString();
}

} // namespace

// One walk over the replacements, grouping those whose lines touch; the line arithmetic stays
// in one place.
QList<ConfigLineChange> lineChanges(const QString& oldText, const TextReplacements& ordered)
{
    const std::vector<qsizetype> starts = lineStarts(oldText);
    const auto lineOf = [&starts](qsizetype offset) {
        return qsizetype(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) -
               1;
    };
    const auto startOf = [&starts, &oldText](qsizetype line) {
        return line < qsizetype(starts.size()) ? starts[std::size_t(line)] : oldText.size();
    };

    QList<ConfigLineChange> changes;
    qsizetype lineDelta = 0; // lines the new text has more than the old up to here
    for (qsizetype i = 0; i < ordered.size();) {
        // The replacements whose lines touch, and the whole lines they are in.
        const qsizetype first = lineOf(ordered[i].start);
        // An end right at a line's start counts that line in. Deleting a line end joins the next
        // line on, so that line must be compared too.
        qsizetype last = lineOf(ordered[i].end);
        qsizetype j = i + 1;
        while (j < ordered.size() && lineOf(ordered[j].start) <= last) {
            last = std::max(last, lineOf(ordered[j].end));
            ++j;
        }
        const qsizetype regionStart = startOf(first);
        const qsizetype regionEnd = startOf(last + 1);
        QString newRegion;
        qsizetype at = regionStart;
        for (qsizetype k = i; k < j; ++k) {
            newRegion += QStringView(oldText).mid(at, ordered[k].start - at);
            newRegion += ordered[k].text;
            at = ordered[k].end;
        }
        newRegion += QStringView(oldText).mid(at, regionEnd - at);

        const QList<QStringView> oldLines =
            linesOf(QStringView(oldText).mid(regionStart, regionEnd - regionStart));
        const QList<QStringView> newLines = linesOf(newRegion);
        qsizetype same = 0;
        // Lines are compared with their ends, so a change from CR LF to LF counts although both
        // shown texts look alike.
        while (same < oldLines.size() && same < newLines.size() && oldLines[same] == newLines[same])
            ++same;
        qsizetype sameAtEnd = 0;
        // The lines already matched at the front are taken off both sizes, so none is counted
        // twice. Old "a", "a" against new "a": same is 1, sameAtEnd stays 0, and one removed line
        // is left.
        while (sameAtEnd < oldLines.size() - same && sameAtEnd < newLines.size() - same &&
               oldLines[oldLines.size() - 1 - sameAtEnd] ==
                   newLines[newLines.size() - 1 - sameAtEnd])
            ++sameAtEnd;
        const qsizetype oldCount = oldLines.size() - same - sameAtEnd;
        const qsizetype newCount = newLines.size() - same - sameAtEnd;
        for (qsizetype k = 0; k < std::max(oldCount, newCount); ++k) {
            ConfigLineChange change;
            if (k < oldCount) {
                change.oldLine = int(first + same + k + 1);
                change.oldText = withoutLineEnd(oldLines[same + k]);
            }
            if (k < newCount) {
                change.newLine = int(first + lineDelta + same + k + 1);
                change.newText = withoutLineEnd(newLines[same + k]);
            }
            changes.append(change);
        }
        lineDelta += newLines.size() - oldLines.size();
        i = j;
    }
    return changes;
}
