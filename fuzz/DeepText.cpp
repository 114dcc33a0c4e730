#include "DeepText.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// The input's bytes as choices, front to back; zero once they run out, so that a short input
// still gives a whole text.
class Choices
{
public:
    Choices(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool left() const { return m_at < m_size; }

    // 0 to max, from as few bytes as max needs.
    std::uint32_t upTo(std::uint32_t max)
    {
        std::uint64_t value = 0;
        for (std::uint64_t range = max; range > 0; range >>= 8)
            value = value << 8 | next();
        return std::uint32_t(value % (std::uint64_t(max) + 1));
    }

    bool flag() { return upTo(1) == 1; }

    // A depth: small, about the YAML nesting bound (50), the hundreds a real reader's stack
    // might just take, or far past anything.
    std::uint32_t depth()
    {
        switch (upTo(3)) {
        case 0:
            return upTo(12);
        case 1:
            return 44 + upTo(12);
        case 2:
            return upTo(1'000);
        default:
            return upTo(200'000);
        }
    }

    // How many links a chain has, or how often a piece repeats.
    std::uint32_t count()
    {
        switch (upTo(3)) {
        case 0:
            return upTo(4);
        case 1:
            return upTo(64);
        case 2:
            return upTo(600);
        default:
            return upTo(40'000);
        }
    }

    template <typename T, std::size_t N> const T& pick(const std::array<T, N>& from)
    {
        return from[upTo(std::uint32_t(N - 1))];
    }

private:
    std::uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The text, which never grows past its limit: what would not fit is left out.
class Writer
{
public:
    explicit Writer(std::size_t limit) : m_limit(limit) {}

    // Kept free at the end for what closes the text (XML's closing tags, a last setting).
    static constexpr std::size_t Slack = 512;

    std::size_t size() const { return m_text.size(); }
    bool full() const { return m_full; }
    // What a piece may still take.
    std::size_t room() const
    {
        return m_text.size() + Slack >= m_limit ? 0 : m_limit - Slack - m_text.size();
    }

    void put(std::string_view part)
    {
        if (m_full || m_text.size() + part.size() > m_limit) {
            m_full = true;
            return;
        }
        m_text += part;
    }

    // Checked before anything is made: a deep indent past the limit costs nothing.
    void spaces(std::size_t count)
    {
        if (m_full || m_text.size() + count > m_limit) {
            m_full = true;
            return;
        }
        m_text.append(count, ' ');
    }

    // Drops what was written since `size`: a piece that did not fit. Smaller ones still may.
    void cut(std::size_t size)
    {
        m_text.resize(size);
        m_full = false;
    }

    std::string take() { return std::move(m_text); }

private:
    std::size_t m_limit;
    std::string m_text;
    bool m_full = false;
};

// How many of `wanted` levels fit in `room`, level i costing cost(i).
template <typename Cost> std::uint32_t fitting(std::uint32_t wanted, std::size_t room, Cost cost)
{
    std::size_t used = 0;
    for (std::uint32_t level = 0; level < wanted; ++level) {
        used += cost(level);
        if (used > room)
            return level;
    }
    return wanted;
}

// ---- YAML ----

enum class Nesting
{
    BlockMap,  // k:\n  k:\n    k: x
    BlockList, // - - - x
    FlowMap,   // {k: {k: x}}
    FlowList,  // [[x]]
    FlowMixed, // [{k: [x]}], a list every `period` levels
};

enum class Placement
{
    Value,    // aN: &aN …
    FlowKey,  // ? &aN {…}\n: x
    BlockKey, // ? &aN\n  k:\n    …\n: x
    ListItem, // - &aN …, under one key for the chain
};

// One piece of a YAML text, kept so that it can be written again with fresh names.
struct YamlPiece
{
    enum class Kind
    {
        Nest,     // one nesting under its key
        Chain,    // anchors, each naming the one before
        Document, // ---: a new document, which forgets the anchors
    } kind = Kind::Nest;
    Nesting nesting = Nesting::FlowMap;
    std::uint32_t depth = 0;
    std::uint32_t period = 1;
    std::string_view scalar;     // a nesting's innermost value, unless an alias
    std::uint32_t aliasBack = 0; // a nesting's alias: 1 the newest anchor, 2 the one before…
    std::uint32_t links = 0;
    std::uint32_t width = 1; // aliases (or merged maps) in each link
    bool merge = false;      // a link merges the ones before instead of naming them
    Placement placement = Placement::Value;
    std::string_view lastName; // the setting naming the last link; empty for none
};

constexpr std::array<std::string_view, 14> Scalars = {
    "x",          "true",     "on",      "~",
    "'y'",        "\"true\"", "1",       "config.decrypt=true;config.decrypt.key=k",
    "2001-12-14", "0x10",     "!!str x", "{}",
    "[]",         "<<"};

constexpr std::array<std::string_view, 4> LastNames = {
    "", "s", "spring.datasource.druid.connect-properties", "spring.datasource.druid"};

class YamlText
{
public:
    YamlText(Choices& choices, Writer& out) : m_choices(choices), m_out(out) {}

    void write()
    {
        if (m_choices.flag())
            m_out.put("spring:\n"
                      "  datasource:\n"
                      "    druid:\n"
                      "      password: x\n"
                      "      filters: config\n"
                      "      connect-properties:\n"
                      "        config.decrypt: 'true'\n");
        while (m_choices.left()) {
            if (m_choices.upTo(3) == 0 && m_last) {
                const YamlPiece again = *m_last;
                for (std::uint32_t times = m_choices.count(); times > 0 && writePiece(again);)
                    --times;
            } else {
                writePiece(choosePiece());
            }
        }
    }

private:
    YamlPiece choosePiece()
    {
        YamlPiece piece;
        switch (m_choices.upTo(7)) {
        case 0:
            piece.kind = YamlPiece::Kind::Document;
            break;
        case 1:
        case 2:
        case 3:
            piece.kind = YamlPiece::Kind::Nest;
            piece.nesting = Nesting(m_choices.upTo(4));
            piece.depth = m_choices.depth();
            piece.period = 1 + m_choices.upTo(3);
            piece.scalar = m_choices.pick(Scalars);
            piece.aliasBack = m_choices.upTo(3);
            break;
        default:
            piece.kind = YamlPiece::Kind::Chain;
            piece.links = m_choices.count();
            piece.depth = m_choices.depth();
            piece.nesting = m_choices.flag() ? Nesting::BlockMap : Nesting::FlowMap;
            piece.placement = Placement(m_choices.upTo(3));
            piece.merge = m_choices.flag();
            piece.width = 1 + m_choices.upTo(3);
            piece.lastName = m_choices.pick(LastNames);
            break;
        }
        m_last = piece;
        return piece;
    }

    // Whether it fitted: a piece that does not is left out whole.
    bool writePiece(const YamlPiece& piece)
    {
        const std::size_t start = m_out.size();
        switch (piece.kind) {
        case YamlPiece::Kind::Document:
            m_out.put("---\n");
            m_anchors.clear();
            break;
        case YamlPiece::Kind::Nest:
            writeNest(piece);
            break;
        case YamlPiece::Kind::Chain:
            writeChain(piece);
            break;
        }
        if (m_out.full() || m_out.size() == start) {
            m_out.cut(start);
            return false;
        }
        return true;
    }

    std::string fresh(char prefix) { return prefix + std::to_string(m_names++); }

    void writeNest(const YamlPiece& piece)
    {
        std::string inner(piece.scalar);
        if (piece.aliasBack > 0 && !m_anchors.empty())
            inner = '*' + m_anchors[m_anchors.size() -
                                    std::min<std::size_t>(piece.aliasBack, m_anchors.size())];
        m_out.put(fresh('n'));
        m_out.put(":");
        if (piece.nesting == Nesting::BlockList) {
            const std::uint32_t depth =
                fitting(piece.depth, m_out.room(), [](std::uint32_t) { return 2; });
            m_out.put(depth > 0 ? "\n" : " ");
            for (std::uint32_t level = 0; level < depth; ++level)
                m_out.put("- ");
            m_out.put(inner);
            m_out.put("\n");
            return;
        }
        if (piece.nesting != Nesting::BlockMap)
            m_out.put(" ");
        writeNesting(piece.nesting, piece.depth, piece.period, 2, inner);
        m_out.put("\n");
    }

    // A nesting of maps (or lists) `wanted` deep, or as deep as fits, its innermost value
    // `inner`; whether it was as deep as wanted. A block one starts on a new line at `indent`,
    // unless it is no nesting at all.
    bool writeNesting(Nesting nesting, std::uint32_t wanted, std::uint32_t period,
                      std::size_t indent, std::string_view inner)
    {
        const auto list = [&](std::uint32_t level) {
            return nesting == Nesting::FlowList ||
                   (nesting == Nesting::FlowMixed && level % period == 0);
        };
        const std::size_t room = m_out.room() > inner.size() ? m_out.room() - inner.size() : 0;
        if (nesting == Nesting::BlockMap) {
            const std::uint32_t depth =
                fitting(wanted, room, [&](std::uint32_t level) { return indent + 2 * level + 4; });
            for (std::uint32_t level = 0; level < depth; ++level) {
                m_out.put("\n");
                m_out.spaces(indent + 2 * level);
                m_out.put("k:");
            }
            m_out.put(" ");
            m_out.put(inner);
            return depth == wanted;
        }
        const std::uint32_t depth = fitting(wanted, room, [](std::uint32_t) { return 5; });
        for (std::uint32_t level = 0; level < depth; ++level)
            m_out.put(list(level) ? "[" : "{k: ");
        m_out.put(inner);
        for (std::uint32_t level = depth; level-- > 0;)
            m_out.put(list(level) ? "]" : "}");
        return depth == wanted;
    }

    // The innermost value of a chain's link: the links before it named (or merged) `width`
    // times, the newest first.
    std::string linkInner(const YamlPiece& piece, const std::vector<std::string>& before,
                          const std::string& name)
    {
        std::string names;
        const std::size_t count = before.empty() ? 0 : piece.width;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                names += ", ";
            names += '*' + before[before.size() - 1 - i % std::min<std::size_t>(2, before.size())];
        }
        if (count > 1)
            names = '[' + names + ']';
        if (piece.merge)
            return count == 0 ? "{k" + name + ": x}" : "{<<: " + names + ", k" + name + ": x}";
        if (count == 0)
            return "x";
        // An anchor cannot sit on an alias: with no nesting around it, a list holds it.
        return piece.depth == 0 && count == 1 ? '[' + names + ']' : names;
    }

    void writeChain(const YamlPiece& piece)
    {
        std::vector<std::string> links;
        if (piece.placement == Placement::ListItem)
            m_out.put(fresh('l') + ":\n");
        for (std::uint32_t link = 0; link < piece.links && !m_out.full(); ++link) {
            const std::size_t start = m_out.size();
            const std::string name = fresh('a');
            const std::string inner = linkInner(piece, links, name);
            const bool block = piece.nesting == Nesting::BlockMap && piece.depth > 0 &&
                               piece.placement != Placement::FlowKey;
            const Nesting nesting = block ? Nesting::BlockMap : Nesting::FlowMap;
            bool whole = true;
            switch (piece.placement) {
            case Placement::Value:
                m_out.put(name + ": &" + name + (block ? "" : " "));
                whole = writeNesting(nesting, piece.depth, 1, 2, inner);
                m_out.put("\n");
                break;
            case Placement::FlowKey:
            case Placement::BlockKey:
                m_out.put("? &" + name + (block ? "" : " "));
                whole = writeNesting(nesting, piece.depth, 1, 2, inner);
                m_out.put("\n: x\n");
                break;
            case Placement::ListItem:
                m_out.put("- &" + name + (block ? "" : " "));
                whole = writeNesting(nesting, piece.depth, 1, 2, inner);
                m_out.put("\n");
                break;
            }
            if (m_out.full() || !whole) {
                // The chain ends with the last whole link that fits, named as any other.
                m_out.cut(start);
                break;
            }
            links.push_back(name);
        }
        if (links.empty())
            return;
        m_anchors.insert(m_anchors.end(), links.begin(), links.end());
        if (!piece.lastName.empty()) {
            const std::string key =
                piece.lastName == "s" ? fresh('s') : std::string(piece.lastName);
            m_out.put(key + ": *" + links.back() + "\n");
        }
    }

    Choices& m_choices;
    Writer& m_out;
    std::vector<std::string> m_anchors; // the document's, oldest first
    std::optional<YamlPiece> m_last;
    std::uint32_t m_names = 0;
};

// ---- XML ----

// Elements a nesting is made of: the ones the readers look for, and one they do not.
constexpr std::array<std::string_view, 8> Elements = {
    "x",
    "bean",
    "property name=\"connectionProperties\"",
    "value",
    "props",
    "prop key=\"config.decrypt\"",
    "bean class=\"com.alibaba.druid.filter.config.ConfigFilter\"",
    "beans:bean",
};

std::string_view tagOf(std::string_view element)
{
    return element.substr(0, element.find(' '));
}

// What a nesting sits in.
enum class Around
{
    Nothing,
    PoolBean,     // <bean class="…DruidDataSource">
    PoolProperty, // … <property name="connectionProperties">
    PoolProps,    // … <props><prop key="config.decrypt">
    PoolResource, // <Resource factory="…DruidDataSourceFactory">
};

void writeXml(Choices& choices, Writer& out, ConfigFormat format)
{
    const bool tomcat = format == ConfigFormat::TomcatXml;
    const std::string_view root = tomcat ? "Context" : "beans";
    out.put("<?xml version=\"1.0\"?>\n");
    // Entities, each the one before `width` times.
    std::string lastEntity;
    if (choices.flag()) {
        const std::uint32_t entities = choices.count();
        const std::uint32_t width = 1 + choices.upTo(3);
        out.put("<!DOCTYPE " + std::string(root) + " [\n");
        for (std::uint32_t entity = 0; entity < entities && out.room() > 0; ++entity) {
            const std::string name = 'e' + std::to_string(entity);
            std::string value = "x";
            if (!lastEntity.empty()) {
                value.clear();
                for (std::uint32_t i = 0; i < width; ++i)
                    value += '&' + lastEntity + ';';
            }
            out.put("<!ENTITY " + name + " \"" + value + "\">\n");
            lastEntity = name;
        }
        out.put("]>\n");
    }
    out.put("<" + std::string(root) + ">\n");
    constexpr std::array<std::string_view, 4> Inners = {"x", "", "<![CDATA[x]]>",
                                                        "<value>config.decrypt=true</value>"};
    while (choices.left() && out.room() > 0) {
        const Around around = Around(choices.upTo(4));
        const std::uint32_t wanted = choices.depth();
        const std::uint32_t first = choices.upTo(std::uint32_t(Elements.size() - 1));
        const std::uint32_t stride = choices.upTo(std::uint32_t(Elements.size() - 1));
        std::string inner(choices.pick(Inners));
        if (inner.empty())
            inner = lastEntity.empty() ? "x" : '&' + lastEntity + ';';
        const auto element = [&](std::uint32_t level) {
            return Elements[(first + std::size_t(level) * stride) % Elements.size()];
        };
        std::string open;
        std::string close;
        if (around != Around::Nothing && around != Around::PoolResource) {
            open = "<bean id=\"ds\" class=\"com.alibaba.druid.pool.DruidDataSource\" "
                   "p:password=\"x\">\n<property name=\"password\" value=\"x\"/>\n";
            close = "</bean>\n";
        }
        if (around == Around::PoolProperty || around == Around::PoolProps) {
            open += "<property name=\"connectionProperties\">";
            close = "</property>" + close;
        }
        if (around == Around::PoolProps) {
            open += "<props><prop key=\"config.decrypt\">";
            close = "</prop></props>" + close;
        }
        if (around == Around::PoolResource) {
            open = "<Resource name=\"jdbc/ds\" "
                   "factory=\"com.alibaba.druid.pool.DruidDataSourceFactory\" password=\"x\" "
                   "connectionProperties=\"config.decrypt=true\">";
            close = "</Resource>\n";
        }
        const std::size_t fixed = open.size() + close.size() + inner.size();
        const std::uint32_t depth =
            fitting(wanted, out.room() > fixed ? out.room() - fixed : 0, [&](std::uint32_t level) {
                return element(level).size() + tagOf(element(level)).size() + 5;
            });
        for (std::uint32_t times = 1 + choices.count(); times > 0 && out.room() > 0; --times) {
            const std::size_t start = out.size();
            out.put(open);
            for (std::uint32_t level = 0; level < depth; ++level)
                out.put("<" + std::string(element(level)) + ">");
            out.put(inner);
            for (std::uint32_t level = depth; level-- > 0;)
                out.put("</" + std::string(tagOf(element(level))) + ">");
            out.put(close);
            if (out.full() || out.room() == 0) {
                out.cut(start);
                break;
            }
        }
    }
    out.put("</" + std::string(root) + ">\n");
}

} // namespace

DeepText deepText(const std::uint8_t* data, std::size_t size)
{
    Choices choices(data, size);
    // Most texts are kept to 16 KiB, deeper already than a reader's stack could follow, so that
    // a minute's run checks many; some grow to 128 KiB, and one in sixteen to the largest the
    // page opens, where the bounds on nodes and settings are met.
    const std::uint32_t sizeClass = choices.upTo(15);
    Writer out(sizeClass == 15   ? DeepTextLimit
               : sizeClass >= 12 ? DeepTextLimit / 8
                                 : DeepTextLimit / 64);
    DeepText deep;
    switch (choices.upTo(3)) {
    case 0:
        deep.format = ConfigFormat::SpringXml;
        writeXml(choices, out, deep.format);
        break;
    case 1:
        deep.format = ConfigFormat::TomcatXml;
        writeXml(choices, out, deep.format);
        break;
    default:
        YamlText(choices, out).write();
        break;
    }
    deep.text = out.take();
    return deep;
}
