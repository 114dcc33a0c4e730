/*
 * Parses a YAML text with libyaml and turns its event stream into a flat, indexed tree that says
 * where each node stands in the UTF-16 text. The read loop pulls one event at a time,
 * NodeCollector files it under the innermost open collection, and Offsets turns libyaml's
 * character index into a UTF-16 offset. Nodes refer to each other by index, since the vector
 * holding them may move as it grows. Nothing is handed back unless the end of the stream is
 * reached.
 */
#include "YamlNodePositions.h"

#include "ReadLimits.h"
#include "YamlParser.h"

#include <algorithm>
#include <memory>

namespace {

// libyaml counts characters; the text is UTF-16.
class Offsets
{
public:
    // Leaves m_units empty for a text without surrogates, where characters and UTF-16 units run in
    // step. Otherwise entry k is the offset of character k after the shift: the letter a, an emoji
    // and the letter b give 0, 1, 3, 4, so index 2 maps to 3.
    Offsets(const QString& text, qsizetype shift) : m_shift(shift)
    {
        bool surrogates = false;
        for (const QChar c : text)
            surrogates |= c.isSurrogate();
        if (!surrogates)
            return;
        for (qsizetype i = shift; i < text.size(); ++i) {
            m_units.push_back(i);
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        }
        // One entry more than there are characters, so that a mark at the end of the text has an
        // offset.
        m_units.push_back(text.size());
    }
    qsizetype operator()(std::size_t index) const
    {
        if (m_units.empty())
            return qsizetype(index) + m_shift;
        // The table already holds the shift; adding it here would count it twice.
        return m_units[std::min(index, m_units.size() - 1)];
    }

private:
    qsizetype m_shift;
    std::vector<qsizetype> m_units;
};

// The nodes of libyaml's events, each where it is written, in its collection.
class NodeCollector
{
public:
    explicit NodeCollector(const Offsets& offsets) : m_offsets(offsets) {}

    // False, with the reason in *error, past a bound.
    bool take(const yaml_event_t& event, QString* error)
    {
        PositionedYamlNode node;
        switch (event.type) {
        case YAML_SCALAR_EVENT:
            node.value = QString::fromUtf8(reinterpret_cast<const char*>(event.data.scalar.value),
                                           qsizetype(event.data.scalar.length));
            node.plain = event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
            node.block = event.data.scalar.style == YAML_LITERAL_SCALAR_STYLE ||
                         event.data.scalar.style == YAML_FOLDED_SCALAR_STYLE;
            add(std::move(node), event);
            break;
        case YAML_ALIAS_EVENT:
            node.kind = PositionedYamlNode::Kind::Alias;
            add(std::move(node), event);
            break;
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT: {
            if (m_open.size() >= std::size_t(YamlNestingLimit)) {
                *error = QStringLiteral("YAML 嵌套超过 %1 层，无法修改").arg(YamlNestingLimit);
                return false;
            }
            const bool mapping = event.type == YAML_MAPPING_START_EVENT;
            node.kind =
                mapping ? PositionedYamlNode::Kind::Mapping : PositionedYamlNode::Kind::Sequence;
            node.flow = mapping ? event.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE
                                : event.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE;
            // add() runs before the push, so a collection's parent and depth come from the one
            // around it and not from itself.
            m_open.push_back(add(std::move(node), event));
            break;
        }
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT:
            // Until here the end was that of the start event. libyaml pairs starts with ends, so
            // m_open is not empty.
            read.nodes[std::size_t(m_open.back())].end = m_offsets(event.end_mark.index);
            m_open.pop_back();
            break;
        default:
            break;
        }
        if (qsizetype(read.nodes.size()) > YamlNodeLimit) {
            *error = QStringLiteral("YAML 的节点超过 %1 个，不像是配置文件，无法修改")
                         .arg(YamlNodeLimit);
            return false;
        }
        return true;
    }

    YamlNodePositions read;

private:
    int add(PositionedYamlNode node, const yaml_event_t& event)
    {
        node.start = m_offsets(event.start_mark.index);
        node.end = m_offsets(event.end_mark.index);
        node.line = int(event.start_mark.line) + 1;
        const int index = int(read.nodes.size());
        // With no collection open the node is a document's root; a second document comes here too,
        // as the first one's collections have ended.
        if (m_open.empty()) {
            read.roots.push_back(index);
        } else {
            node.parent = m_open.back();
            node.depth = int(m_open.size());
            // The index is the place the node takes at the push_back below, so nothing may be
            // added to nodes in between.
            read.nodes[std::size_t(m_open.back())].children.push_back(index);
        }
        read.nodes.push_back(std::move(node));
        return index;
    }

    const Offsets& m_offsets;
    std::vector<int> m_open; // the collections not ended yet
};

} // namespace

std::optional<YamlNodePositions> readYamlNodePositions(const QString& text, QString* error,
                                                       const CheckStop* stop)
{
    // libyaml skips a byte order mark at the start without counting it.
    const qsizetype shift = text.startsWith(QChar(0xfeff)) ? 1 : 0;
    const QByteArray utf8 = QStringView(text).mid(shift).toUtf8();
    const Offsets offsets(text, shift);
    const YamlParser parser = openYamlParser(utf8);
    if (!parser) {
        *error = QStringLiteral("读不懂这份配置：内存不足");
        return std::nullopt;
    }

    NodeCollector collector(offsets);
    while (true) {
        if (stopRequested(stop)) {
            *error = checkStopped();
            return std::nullopt;
        }
        yaml_event_t event;
        if (!yaml_parser_parse(parser.get(), &event)) {
            *error = QStringLiteral("读不懂这份配置：第 %1 行：%2")
                         .arg(parser->problem_mark.line + 1)
                         .arg(QString::fromUtf8(parser->problem ? parser->problem : ""));
            return std::nullopt;
        }
        // The collector copies what it keeps, so the event can be deleted before the outcome is
        // acted on, and a refused one is freed too.
        const bool taken = collector.take(event, error);
        const bool end = event.type == YAML_STREAM_END_EVENT;
        yaml_event_delete(&event);
        if (!taken)
            return std::nullopt;
        if (end)
            return std::move(collector.read);
    }
}
