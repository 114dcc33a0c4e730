/*
 * Finds the first tab or double-quoted escape that libyaml takes and SnakeYAML refuses, by going
 * over the document twice. libyaml first scans the UTF-8 bytes into a sorted list of token spans;
 * then the text is walked code point by code point, and the span under the current index decides
 * what a tab or backslash means there. Both passes must count code points and lines alike, or the
 * walk would judge a character by the wrong token.
 */
#include "YamlScannerDifferences.h"

#include "YamlParser.h"
#include "YamlReadWork.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Where a token of the text lies, in code points as libyaml counts them.
struct Span
{
    enum class Kind : quint8
    {
        Plain,
        Quoted,
        DoubleQuoted,
        Block,
        Other // an anchor, alias, tag or directive
    };
    qsizetype start;
    // Exclusive: a token with start 3 and end 6 covers 3, 4 and 5.
    qsizetype end;
    // The line the token starts on, counted from 0; for a block scalar, that of its header.
    qsizetype line;
    Kind kind;
};

Span::Kind kindOf(const yaml_token_t& token)
{
    if (token.type != YAML_SCALAR_TOKEN)
        return Span::Kind::Other;
    switch (token.data.scalar.style) {
    case YAML_PLAIN_SCALAR_STYLE:
        return Span::Kind::Plain;
    case YAML_SINGLE_QUOTED_SCALAR_STYLE:
        return Span::Kind::Quoted;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE:
        return Span::Kind::DoubleQuoted;
    default:
        return Span::Kind::Block;
    }
}

// The spans of the text's scalars, anchors, aliases, tags and directives; nothing when libyaml
// cannot scan it all (its parse says why) or when the check is stopped (*stopped).
std::optional<std::vector<Span>> spans(const QByteArray& utf8, const CheckStop* stop, bool* stopped)
{
    const YamlParser parser = openYamlParser(utf8);
    if (!parser) {
        return std::nullopt;
    }
    std::vector<Span> found;
    for (;;) {
        if (stopRequested(stop)) {
            *stopped = true;
            // The flag tells a stop from a failed scan, which returns nothing too.
            return std::nullopt;
        }
        yaml_token_t token;
        if (!yaml_parser_scan(parser.get(), &token))
            return std::nullopt;
        // Copied out because the token is deleted before the loop tests for the stream's end.
        const yaml_token_type_t type = token.type;
        const bool spanned = type == YAML_SCALAR_TOKEN || type == YAML_ANCHOR_TOKEN ||
                             type == YAML_ALIAS_TOKEN || type == YAML_TAG_TOKEN ||
                             type == YAML_VERSION_DIRECTIVE_TOKEN ||
                             type == YAML_TAG_DIRECTIVE_TOKEN;
        if (spanned)
            found.push_back({qsizetype(token.start_mark.index), qsizetype(token.end_mark.index),
                             qsizetype(token.start_mark.line), kindOf(token)});
        yaml_token_delete(&token);
        if (type == YAML_STREAM_END_TOKEN)
            break;
    }
    // The walk moves only forward through this list, so the starts must ascend.
    std::sort(found.begin(), found.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    return found;
}

// The YAML 1.1 line breaks, as libyaml counts them: the walk's line is compared with a span's.
bool isBreak(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QString tabLine(qsizetype line, qsizetype column)
{
    return springRefusesYaml(int(line),
                             QStringLiteral("第 %1 列是制表符（Tab）：SnakeYAML 只在值里、注释里和"
                                            "不加引号的值后面接受它，分隔和缩进只认空格")
                                 .arg(column + 1));
}

} // namespace

// The rules SnakeYAML's scanner keeps and libyaml's does not, one after the other, in the order
// SnakeYAML would meet them.
std::optional<QString> snakeYamlScannerRefusal(const QString& text, const QByteArray& utf8,
                                               const CheckStop* stop)
{
    // Both refusals need a tab or a backslash before a slash, so other texts are spared the scan.
    if (!text.contains(u'\t') && !text.contains(QLatin1String("\\/")))
        return std::nullopt;
    bool stopped = false;
    const std::optional<std::vector<Span>> found = spans(utf8, stop, &stopped);
    if (stopped)
        return checkStopped();
    if (!found)
        return std::nullopt;

    qsizetype index = 0; // in code points
    qsizetype line = 0;
    qsizetype lineStart = 0;
    bool blankSoFar = true; // only blanks since the line began
    bool comment = false;
    bool afterPlain = false; // only blanks since a plain value ended, on its line
    bool escaped = false;    // the previous character began an escape in double quotes
    std::size_t next = 0;
    char32_t previous = 0;
    for (const uint c : text.toUcs4()) {
        if ((index & 0xffff) == 0 && stopRequested(stop))
            return checkStopped();
        // Drops the spans that end at or before this index; the next one covers it only if it has
        // already started.
        while (next < found->size() && (*found)[next].end <= index)
            ++next;
        const bool inside = next < found->size() && (*found)[next].start <= index;
        const Span* span = inside ? &(*found)[next] : nullptr;
        // The character after a backslash is used up here, so in \\/ the second backslash starts
        // no escape and the slash passes.
        if (escaped) {
            escaped = false;
            if (c == u'/')
                return springRefusesYaml(int(line),
                                         QStringLiteral("双引号里的转义 \\/ SnakeYAML 不认识"));
            if (c == u'\t')
                return springRefusesYaml(
                    int(line), QStringLiteral("双引号里反斜杠后跟制表符的转义 SnakeYAML 不认识"));
        } else if (span && span->kind == Span::Kind::DoubleQuoted && c == u'\\') {
            escaped = true;
        }
        if (isBreak(c)) {
            // A CR LF pair is one line, counted at the CR.
            if (!(c == u'\n' && previous == u'\r'))
                ++line;
            lineStart = index + 1;
            blankSoFar = true;
            comment = false;
            afterPlain = false;
        } else if (!span) {
            if (c == u'#')
                comment = true;
            // In a:<tab>b the end of a sets afterPlain, the colon clears it, and the tab at index
            // 2 is refused as column 3. In a: b<tab># c the tab still follows the bare value and
            // passes.
            if (c == u'\t' && !comment && !afterPlain)
                return tabLine(line, index - lineStart);
            if (c != u' ' && c != u'\t')
                afterPlain = false;
        } else if (c == u'\t') {
            // A bare value running over several lines may hold tabs, but not in the blanks that
            // begin a line. A block scalar takes them below its header line, and an anchor, alias,
            // tag or directive nowhere.
            const bool accepted = (span->kind == Span::Kind::Plain && !blankSoFar) ||
                                  span->kind == Span::Kind::Quoted ||
                                  span->kind == Span::Kind::DoubleQuoted ||
                                  (span->kind == Span::Kind::Block && line != span->line);
            if (!accepted)
                return tabLine(line, index - lineStart);
        }
        if (!isBreak(c) && c != u' ' && c != u'\t')
            blankSoFar = false;
        // Set on the value's last character, so that the next one already sees it.
        if (span && span->kind == Span::Kind::Plain && index + 1 == span->end)
            afterPlain = true;
        previous = c;
        ++index;
    }
    return std::nullopt;
}
