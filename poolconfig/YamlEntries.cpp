#include "YamlEntries.h"

#include "ReadLimits.h"
#include "YamlScalarType.h"

#include <QHash>

#include <yaml.h>

#include <memory>
#include <vector>

namespace {

QString unreadable(int line, const QString& problem)
{
    return QStringLiteral("读不懂这份配置：第 %1 行：%2").arg(line + 1).arg(problem);
}

QString aliasBomb()
{
    return QStringLiteral("别名展开过多，无法检查；Spring Boot 读这份文件也会卡住");
}

// One document as libyaml's events give it, aliases kept as references: reading it costs no
// more than the text, whatever the aliases would expand to.
struct Document
{
    enum class Kind : quint8
    {
        Scalar,
        Sequence,
        Mapping
    };
    // Kept small: a text of up to 8 MB may hold hundreds of thousands of them.
    struct Node
    {
        Kind kind = Kind::Scalar;
        YamlScalarType type = YamlScalarType::Str; // a plain scalar's, or Str for a quoted one
        bool tagged = false; // a scalar with a tag other than "!" and !!str: not text
        bool open = false;   // a collection whose end has not come yet
        int line = 0;
        int at = 0; // a scalar's UTF-8 bytes in the pool
        int size = 0;
        int first = -1; // a collection's items (a map's keys and values in turn)
        int last = -1;

        bool text() const { return !tagged && type == YamlScalarType::Str; }
        bool mergeKey() const { return !tagged && type == YamlScalarType::Merge; }
    };
    struct Item
    {
        int node;
        int next = -1;
        bool alias = false;
    };

    std::vector<Node> nodes;
    std::vector<Item> items;
    QByteArray pool;
    QHash<QByteArray, int> anchors;
    QHash<int, QByteArray> tags; // of the tagged scalars

    QString scalar(const Node& node) const
    {
        return QString::fromUtf8(pool.constData() + node.at, node.size);
    }

    bool null(const Node& node) const
    {
        return node.kind == Kind::Scalar && !node.tagged && node.type == YamlScalarType::Null;
    }

    // Equal for two keys exactly when SnakeYAML builds equal objects of them.
    QString identity(int index) const
    {
        const Node& node = nodes[std::size_t(index)];
        if (node.tagged)
            return QString::fromUtf8(tags.value(index)) + QLatin1Char(':') + scalar(node);
        return yamlKeyIdentity(node.type, scalar(node));
    }
};

// The work of reading one text, over all its documents.
struct Work
{
    qsizetype size = 0;        // the flattened settings', as FlattenedSizeLimit counts it
    qsizetype aliasVisits = 0; // nodes visited through aliases
};

// Builds each document's nodes from libyaml's events, refusing what SnakeYAML refuses (a key
// twice in a map, nesting past its limit, an alias without its anchor) and what would make
// the flattening endless (an alias inside the node it names).
class Composer
{
public:
    explicit Composer(QString* error) : m_error(error) {}

    const Document& document() const { return m_document; }
    std::optional<int> root() const { return m_root; }

    void startDocument()
    {
        m_document = Document();
        m_open.clear();
        m_root.reset();
    }

    bool scalar(const yaml_event_t& event)
    {
        const auto& data = event.data.scalar;
        Document::Node node;
        node.line = int(event.start_mark.line);
        node.at = int(m_document.pool.size());
        node.size = int(data.length);
        m_document.pool.append(reinterpret_cast<const char*>(data.value), node.size);
        const QByteArray tag(data.tag ? reinterpret_cast<const char*>(data.tag) : "");
        // A plain scalar without a tag, and any scalar tagged "!" (so SnakeYAML has it), is
        // resolved by its form; other quoted and block scalars, and !!str, are text; any other
        // tag is not.
        if (data.plain_implicit)
            node.type = resolvePlainScalar(m_document.scalar(node));
        node.tagged = !tag.isEmpty() && tag != "!" && tag != "tag:yaml.org,2002:str";
        if (node.tagged)
            m_document.tags.insert(int(m_document.nodes.size()), tag);
        return add(node, data.anchor);
    }

    bool startCollection(const yaml_event_t& event, Document::Kind kind)
    {
        if (m_open.size() >= std::size_t(YamlNestingLimit)) {
            *m_error = QStringLiteral("YAML 嵌套超过 %1 层，无法检查；Spring Boot 读 YAML 用的 "
                                      "SnakeYAML 也拒绝读这么深的文件")
                           .arg(YamlNestingLimit);
            return false;
        }
        Document::Node node;
        node.kind = kind;
        node.line = int(event.start_mark.line);
        node.open = true;
        const yaml_char_t* anchor = kind == Document::Kind::Mapping
                                        ? event.data.mapping_start.anchor
                                        : event.data.sequence_start.anchor;
        if (!add(node, anchor))
            return false;
        m_open.push_back({int(m_document.nodes.size()) - 1, 0, -1, {}});
        return true;
    }

    void endCollection()
    {
        m_document.nodes[std::size_t(m_open.back().node)].open = false;
        m_open.pop_back();
    }

    bool alias(const yaml_event_t& event)
    {
        const QByteArray name(reinterpret_cast<const char*>(event.data.alias.anchor));
        const auto found = m_document.anchors.constFind(name);
        if (found == m_document.anchors.cend()) {
            *m_error =
                unreadable(int(event.start_mark.line),
                           QStringLiteral("别名 *%1 没有对应的锚点").arg(QString::fromUtf8(name)));
            return false;
        }
        if (m_document.nodes[std::size_t(*found)].open) {
            *m_error = QStringLiteral("第 %1 行：别名 *%2 用在了它所指的节点里面，展开没有尽头，"
                                      "无法检查；Spring Boot 读这份文件也会出错")
                           .arg(event.start_mark.line + 1)
                           .arg(QString::fromUtf8(name));
            return false;
        }
        return link(*found, true);
    }

private:
    struct Open
    {
        int node;
        int items;
        int lastKey;
        QHash<QString, int> keys; // a map's key identities, with the line each is on
    };

    bool tooMany()
    {
        *m_error =
            QStringLiteral("YAML 的节点超过 %1 个，不像是配置文件，无法检查").arg(YamlNodeLimit);
        return false;
    }

    bool add(const Document::Node& node, const yaml_char_t* anchor)
    {
        if (qsizetype(m_document.nodes.size()) >= YamlNodeLimit)
            return tooMany();
        m_document.nodes.push_back(node);
        const int index = int(m_document.nodes.size()) - 1;
        if (anchor)
            m_document.anchors.insert(QByteArray(reinterpret_cast<const char*>(anchor)), index);
        return link(index, false);
    }

    // The node becomes the document's root or its open collection's next item.
    bool link(int index, bool alias)
    {
        if (m_open.empty()) {
            m_root = index;
            return true;
        }
        if (qsizetype(m_document.items.size()) >= YamlNodeLimit)
            return tooMany();
        Open& parent = m_open.back();
        if (m_document.nodes[std::size_t(parent.node)].kind == Document::Kind::Mapping &&
            parent.items % 2 == 0) {
            if (!checkKey(parent, index))
                return false;
            parent.lastKey = index;
        }
        m_document.items.push_back({index, -1, alias});
        const int item = int(m_document.items.size()) - 1;
        Document::Node& collection = m_document.nodes[std::size_t(parent.node)];
        if (collection.last >= 0)
            m_document.items[std::size_t(collection.last)].next = item;
        else
            collection.first = item;
        collection.last = item;
        ++parent.items;
        return true;
    }

    // SnakeYAML as Spring Boot sets it up (allowDuplicateKeys false) refuses a map with a key
    // twice; "<<" may come more than once.
    bool checkKey(Open& map, int index)
    {
        const Document::Node& key = m_document.nodes[std::size_t(index)];
        if (key.kind != Document::Kind::Scalar || key.mergeKey())
            return true;
        const QString identity = m_document.identity(index);
        const auto earlier = map.keys.constFind(identity);
        if (earlier == map.keys.cend()) {
            map.keys.insert(identity, key.line);
            return true;
        }
        *m_error = QStringLiteral("YAML 中的键 %1 重复（第 %2 行和第 %3 行）：Spring Boot 不接受"
                                  "重复的键，应用启动时就会报错。请只留一个。")
                       .arg(pathTo(index))
                       .arg(*earlier + 1)
                       .arg(key.line + 1);
        return false;
    }

    // The dotted name of the key being added, for the message.
    QString pathTo(int key) const
    {
        const auto name = [this](int index) {
            const Document::Node& node = m_document.nodes[std::size_t(index)];
            QString text =
                node.kind == Document::Kind::Scalar ? m_document.scalar(node) : QStringLiteral("?");
            if (text.size() > 80)
                text = text.left(80) + QStringLiteral("…");
            return text;
        };
        QString path;
        for (std::size_t i = 0; i < m_open.size(); ++i) {
            const Open& frame = m_open[i];
            if (m_document.nodes[std::size_t(frame.node)].kind == Document::Kind::Sequence) {
                path += QStringLiteral("[%1]").arg(frame.items - 1);
                continue;
            }
            if (!path.isEmpty())
                path += QLatin1Char('.');
            path += name(i + 1 == m_open.size() ? key : frame.lastKey);
        }
        return path;
    }

    Document m_document;
    std::vector<Open> m_open;
    std::optional<int> m_root;
    QString* m_error;
};

// Flattens a document's root map as Spring Boot does, counting the work aliases add.
class Flattener
{
public:
    Flattener(const Document& document, Work* work, SettingEntries* entries, QString* error)
        : m_document(document), m_work(work), m_entries(entries), m_error(error)
    {
    }

    bool map(int index)
    {
        const Document::Node& node = this->node(index);
        // Merged maps first, so that the map's own keys win.
        for (int at = node.first; at >= 0;) {
            const Document::Item& key = item(at);
            const Document::Item& value = item(key.next);
            if (this->node(key.node).mergeKey() && !merge(value))
                return false;
            at = value.next;
        }
        for (int at = node.first; at >= 0;) {
            const Document::Item& key = item(at);
            const Document::Item& value = item(key.next);
            at = value.next;
            const Document::Node& keyNode = this->node(key.node);
            if (keyNode.mergeKey() || keyNode.kind != Document::Kind::Scalar)
                continue; // a map or list as a key names no setting
            const qsizetype length = m_path.size();
            if (!m_path.isEmpty())
                m_path += QLatin1Char('.');
            m_path += m_document.scalar(keyNode);
            const bool ok = visit(value);
            m_path.truncate(length);
            if (!ok)
                return false;
        }
        return true;
    }

private:
    const Document::Node& node(int index) const { return m_document.nodes[std::size_t(index)]; }
    const Document::Item& item(int index) const { return m_document.items[std::size_t(index)]; }

    // A map, or a list of maps of which the first listed wins.
    bool merge(const Document::Item& value)
    {
        const Document::Node& merged = node(value.node);
        if (merged.kind == Document::Kind::Mapping)
            return enter(value) && map(value.node) && leave(value);
        bool ok = merged.kind == Document::Kind::Sequence;
        std::vector<Document::Item> maps;
        for (int at = merged.first; ok && at >= 0; at = item(at).next) {
            maps.push_back(item(at));
            ok = node(maps.back().node).kind == Document::Kind::Mapping;
        }
        if (!ok) {
            *m_error = unreadable(merged.line, QStringLiteral("<< 合并的只能是映射或映射的列表"));
            return false;
        }
        for (auto it = maps.crbegin(); it != maps.crend(); ++it) {
            if (!enter(*it) || !map(it->node) || !leave(*it))
                return false;
        }
        return true;
    }

    bool visit(const Document::Item& at)
    {
        if (!enter(at))
            return false;
        const Document::Node& value = node(at.node);
        bool ok = true;
        switch (value.kind) {
        case Document::Kind::Mapping:
            ok = map(at.node);
            break;
        case Document::Kind::Sequence: {
            if (value.first < 0) {
                ok = add(QString(), false); // Spring Boot keeps an empty list as ""
                break;
            }
            int index = 0;
            for (int child = value.first; ok && child >= 0; child = item(child).next) {
                const qsizetype length = m_path.size();
                m_path += QStringLiteral("[%1]").arg(index++);
                ok = visit(item(child));
                m_path.truncate(length);
            }
            break;
        }
        case Document::Kind::Scalar:
            ok = add(m_document.null(value) ? QString() : m_document.scalar(value), value.text());
            break;
        }
        return ok && leave(at);
    }

    // Everything below an alias counts against the alias bound.
    bool enter(const Document::Item& at)
    {
        if (at.alias && ++m_aliasDepth > ExpandedNestingLimit)
            return tooLarge();
        if (m_aliasDepth > 0 && ++m_work->aliasVisits > AliasVisitLimit)
            return tooLarge();
        if (m_path.size() > FlattenedSizeLimit)
            return tooLarge();
        return true;
    }

    bool leave(const Document::Item& at)
    {
        if (at.alias)
            --m_aliasDepth;
        return true;
    }

    bool add(const QString& value, bool text)
    {
        m_work->size += m_path.size() + value.size() + FlattenedEntryCharge;
        if (m_work->size > FlattenedSizeLimit || m_entries->size() >= SettingCountLimit)
            return tooLarge();
        m_entries->append({m_path, value, text});
        return true;
    }

    bool tooLarge()
    {
        *m_error = m_aliasDepth > 0 || m_work->aliasVisits > 0 ? aliasBomb()
                   : m_entries->size() >= SettingCountLimit
                       ? tooManySettings()
                       : QStringLiteral("展开后的设置过多过长，不像是配置文件，无法检查");
        return false;
    }

    const Document& m_document;
    Work* m_work;
    SettingEntries* m_entries;
    QString* m_error;
    QString m_path;
    int m_aliasDepth = 0;
};

struct ParserDelete
{
    void operator()(yaml_parser_t* parser) const
    {
        yaml_parser_delete(parser);
        delete parser;
    }
};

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

} // namespace

std::optional<SettingEntries> yamlEntries(const QString& text, QString* error,
                                          const CheckStop* stop)
{
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<yaml_parser_t, ParserDelete> parser(new yaml_parser_t);
    if (!yaml_parser_initialize(parser.get())) {
        delete parser.release();
        *error = QStringLiteral("读不懂这份配置：YAML 解析器无法启动");
        return std::nullopt;
    }
    yaml_parser_set_input_string(parser.get(),
                                 reinterpret_cast<const unsigned char*>(bytes.constData()),
                                 std::size_t(bytes.size()));
    yaml_parser_set_encoding(parser.get(), YAML_UTF8_ENCODING);

    SettingEntries entries;
    Work work;
    Composer composer(error);
    for (;;) {
        if (stopRequested(stop)) {
            *error = checkStopped();
            return std::nullopt;
        }
        Event event;
        if (!yaml_parser_parse(parser.get(), &event.event)) {
            const yaml_mark_t& mark = parser->problem_mark;
            *error = QStringLiteral("读不懂这份配置：第 %1 行第 %2 列：%3")
                         .arg(mark.line + 1)
                         .arg(mark.column + 1)
                         .arg(QString::fromUtf8(parser->problem ? parser->problem : "?"));
            return std::nullopt;
        }
        event.filled = true;
        bool ok = true;
        switch (event.event.type) {
        case YAML_STREAM_END_EVENT:
            return entries;
        case YAML_DOCUMENT_START_EVENT:
            composer.startDocument();
            break;
        case YAML_DOCUMENT_END_EVENT: {
            // Spring Boot reads a document only when it is a map.
            const std::optional<int> root = composer.root();
            const Document& document = composer.document();
            if (root && document.nodes[std::size_t(*root)].kind == Document::Kind::Mapping)
                ok = Flattener(document, &work, &entries, error).map(*root);
            break;
        }
        case YAML_SCALAR_EVENT:
            ok = composer.scalar(event.event);
            break;
        case YAML_SEQUENCE_START_EVENT:
            ok = composer.startCollection(event.event, Document::Kind::Sequence);
            break;
        case YAML_MAPPING_START_EVENT:
            ok = composer.startCollection(event.event, Document::Kind::Mapping);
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
            return std::nullopt;
    }
}
