#include "YamlEntries.h"

#include "ReadLimits.h"
#include "YamlConstruction.h"
#include "YamlDocument.h"
#include "YamlFlattening.h"
#include "YamlReadWork.h"
#include "YamlScannerDifferences.h"

#include "YamlParser.h"

#include <bitset>
#include <memory>

namespace {

struct Event
{
    yaml_event_t event{};
    bool filled = false;
    ~Event()
    {
        if (filled)
            yaml_event_delete(&event);
    }
};

// libyaml's complaint about a \u escape of a surrogate, which SnakeYAML takes as a Java char.
constexpr QByteArrayView SurrogateEscapeProblem = "found invalid Unicode character escape code";

struct Reading
{
    std::optional<SettingEntries> entries;
    qsizetype surrogateScalar = -1; // the double-quoted value libyaml stopped in at one, in
                                    // code points
};

// One pass over libyaml's events, each handed to the composer; long for its dispatch only.
Reading readOnce(const QString& text, const QByteArray& placeholder, QString* error,
                 const CheckStop* stop, YamlBootDifferences* differences)
{
    const QByteArray bytes = text.toUtf8();
    if (const std::optional<QString> refusal = snakeYamlScannerRefusal(text, bytes, stop)) {
        *error = *refusal;
        return {};
    }
    const YamlParser parser = openYamlParser(bytes);
    if (!parser) {
        *error = QStringLiteral("读不懂这份配置：YAML 解析器无法启动");
        return {};
    }

    SettingEntries entries;
    YamlBootDifferences found;
    YamlReadWork work;
    work.stop = stop;
    YamlComposer composer(error, placeholder);
    for (;;) {
        if (stopRequested(stop)) {
            *error = checkStopped();
            return {};
        }
        Event event;
        if (!yaml_parser_parse(parser.get(), &event.event)) {
            const yaml_mark_t& mark = parser->problem_mark;
            const QByteArrayView problem(parser->problem ? parser->problem : "?");
            if (problem == SurrogateEscapeProblem)
                return {std::nullopt, qsizetype(parser->context_mark.index)};
            *error = QStringLiteral("读不懂这份配置：第 %1 行第 %2 列：%3")
                         .arg(mark.line + 1)
                         .arg(mark.column + 1)
                         .arg(QString::fromUtf8(problem));
            return {};
        }
        event.filled = true;
        bool ok = true;
        switch (event.event.type) {
        case YAML_STREAM_END_EVENT:
            if (differences)
                differences->append(found);
            return {std::move(entries)};
        case YAML_DOCUMENT_START_EVENT:
            composer.startDocument();
            break;
        case YAML_DOCUMENT_END_EVENT: {
            YamlObjects objects;
            ok = objects.build(composer.document(), &work, error) &&
                 flattenYamlDocument(composer.document(), objects, &work, &entries, &found, error);
            break;
        }
        case YAML_SCALAR_EVENT:
            ok = composer.scalar(event.event);
            break;
        case YAML_SEQUENCE_START_EVENT:
            ok = composer.startCollection(event.event, YamlDocument::Kind::Sequence);
            break;
        case YAML_MAPPING_START_EVENT:
            ok = composer.startCollection(event.event, YamlDocument::Kind::Mapping);
            break;
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT:
            composer.endCollection();
            break;
        case YAML_ALIAS_EVENT:
            ok = composer.alias(event.event);
            break;
        default:
            break;
        }
        if (!ok)
            return {};
    }
}

qsizetype codePoints(const QString& text)
{
    qsizetype count = text.size();
    for (const QChar c : text)
        if (c.isLowSurrogate())
            --count;
    return count;
}

// The hexadecimal escape (\uXXXX or \UXXXXXXXX) at text[at], and its length.
std::optional<std::pair<char32_t, qsizetype>> hexEscape(const QString& text, qsizetype at)
{
    if (at + 1 >= text.size() || text[at] != u'\\')
        return std::nullopt;
    const qsizetype digits = text[at + 1] == u'u' ? 4 : text[at + 1] == u'U' ? 8 : 0;
    if (digits == 0 || at + 2 + digits > text.size())
        return std::nullopt;
    bool ok = false;
    const uint value = QStringView(text).mid(at + 2, digits).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return std::pair{char32_t(value), 2 + digits};
}

// The \u escapes of surrogates in the double-quoted value that starts at the code point,
// written as SnakeYAML reads them: a pair as the character it makes, a lone one as U+FFFD, which
// is what reaches the pool of it. False when there is none to write.
bool rewriteSurrogateEscapes(QString* text, qsizetype codePoint)
{
    qsizetype at = 0;
    for (qsizetype seen = 0; at < text->size() && seen < codePoint; ++at)
        if (!(*text)[at].isLowSurrogate())
            ++seen;
    if (at >= text->size() || (*text)[at] != u'"')
        return false;
    bool rewritten = false;
    for (++at; at < text->size() && (*text)[at] != u'"';) {
        if ((*text)[at] != u'\\') {
            ++at;
            continue;
        }
        const auto first = hexEscape(*text, at);
        if (!first || first->first < 0xd800 || first->first > 0xdfff) {
            at += 2; // any other escape, \" and \\ among them
            continue;
        }
        rewritten = true;
        const auto second = hexEscape(*text, at + first->second);
        if (first->first <= 0xdbff && second && second->first >= 0xdc00 &&
            second->first <= 0xdfff) {
            const char32_t joined =
                0x10000 + ((first->first - 0xd800) << 10) + (second->first - 0xdc00);
            const QString escape =
                QStringLiteral("\\U") + QString::number(uint(joined), 16).rightJustified(8, u'0');
            text->replace(at, first->second + second->second, escape);
            at += escape.size();
        } else {
            text->replace(at, first->second, QStringLiteral("\\uFFFD"));
            at += 6;
        }
    }
    return rewritten;
}

// A character of the private use area the text does not hold, to stand for U+FEFF while libyaml
// reads it: libyaml drops U+FEFF at the start of any line, SnakeYAML only at the start of the
// text.
QChar byteOrderMarkStandIn(const QString& text)
{
    std::bitset<0xf900 - 0xe000> used;
    for (const QChar c : text)
        if (c.unicode() >= 0xe000 && c.unicode() < 0xf900)
            used.set(c.unicode() - 0xe000);
    for (std::size_t i = 0; i < used.size(); ++i)
        if (!used.test(i))
            return QChar(char16_t(0xe000 + i));
    return QChar(0xfeff);
}

} // namespace

std::optional<SettingEntries> yamlEntries(const QString& text, QString* error,
                                          const CheckStop* stop, YamlBootDifferences* differences)
{
    // A file's byte order mark is gone once it is read; a pasted text may still start with it,
    // and SnakeYAML skips it there.
    QString prepared = text.startsWith(QChar(0xfeff)) ? text.mid(1) : text;
    if (codePoints(prepared) > YamlCodePointLimit) {
        *error = QStringLiteral("YAML 文本超过 %1 个字符：Spring Boot 2.7 用的 SnakeYAML 1.x "
                                "不读这么长的文件，应用启动时就会报错（Spring Boot 3 能读），"
                                "无法检查")
                     .arg(YamlCodePointLimit);
        return std::nullopt;
    }
    QByteArray placeholder;
    if (prepared.contains(QChar(0xfeff))) {
        const QChar standIn = byteOrderMarkStandIn(prepared);
        if (standIn != QChar(0xfeff)) {
            prepared.replace(QChar(0xfeff), standIn);
            placeholder = QString(standIn).toUtf8();
        }
    }
    for (int rewrites = 0;; ++rewrites) {
        Reading reading = readOnce(prepared, placeholder, error, stop, differences);
        if (reading.surrogateScalar < 0)
            return std::move(reading.entries);
        if (rewrites >= SurrogateEscapeLimit ||
            !rewriteSurrogateEscapes(&prepared, reading.surrogateScalar)) {
            *error = QStringLiteral("读不懂这份配置：超过 %1 个值里用 \\u 转义写了代理字符"
                                    "（surrogate），无法检查")
                         .arg(SurrogateEscapeLimit);
            return std::nullopt;
        }
    }
}
