/*
 * Turns libyaml events into a YamlDocument, a flat store in which nodes, items and scalar bytes
 * refer to each other by index. The composer pushes scalars and collections through one path: a
 * node is appended, its anchor registered, then an item links it into the innermost open
 * collection, or makes it the root. An alias takes only the linking half, so it shares the node it
 * names. startDocument must come before a document's events, and each successful startCollection
 * needs its endCollection, because the stack of open collections decides where the next node goes.
 * The document's own methods read the finished indices back.
 */
#include "YamlDocument.h"

#include "ReadLimits.h"

#include <yaml.h>

QString YamlDocument::scalar(int index) const
{
    const Node& scalar = node(index);
    return QString::fromUtf8(pool.constData() + scalar.at, scalar.size);
}

bool YamlDocument::isMergeKey(int index) const
{
    const Node& key = node(index);
    if (key.kind != Kind::Scalar)
        return false;
    if (key.tag == YamlTag::Merge)
        return true;
    // Quoting matters only without a tag: a quoted "<<" is an ordinary key, while the same text
    // tagged "!" is still resolved by its form.
    const bool resolved =
        (key.tag == YamlTag::Implicit && key.plain) || key.tag == YamlTag::NonSpecific;
    return resolved && resolvePlainScalar(scalar(index)) == YamlScalarType::Merge;
}

QString YamlDocument::tagName(int index) const
{
    switch (node(index).tag) {
    case YamlTag::Implicit:
        return QString();
    case YamlTag::NonSpecific:
        return QStringLiteral("!");
    case YamlTag::Str:
        return QStringLiteral("!!str");
    case YamlTag::Int:
        return QStringLiteral("!!int");
    case YamlTag::Float:
        return QStringLiteral("!!float");
    case YamlTag::Bool:
        return QStringLiteral("!!bool");
    case YamlTag::Null:
        return QStringLiteral("!!null");
    case YamlTag::Binary:
        return QStringLiteral("!!binary");
    case YamlTag::Timestamp:
        return QStringLiteral("!!timestamp");
    case YamlTag::Merge:
        return QStringLiteral("!!merge");
    case YamlTag::Map:
        return QStringLiteral("!!map");
    case YamlTag::Seq:
        return QStringLiteral("!!seq");
    case YamlTag::Set:
        return QStringLiteral("!!set");
    case YamlTag::Omap:
        return QStringLiteral("!!omap");
    case YamlTag::Pairs:
        return QStringLiteral("!!pairs");
    case YamlTag::Unknown:
        break;
    }
    return QString::fromUtf8(unknownTags.value(index));
}

// Climbs from the node through its parents, prepending one part per level. For the 1 in "l: [{a:
// 1}]" it gathers a, then [0], then l. The root adds no part, so its path is empty. The climb
// stops at 200 parts, dropping the outermost ones.
QString YamlDocument::pathTo(int index) const
{
    const auto name = [this](int at) {
        QString text = node(at).kind == Kind::Scalar ? scalar(at) : QStringLiteral("?");
        if (text.size() > 80)
            text = text.left(80) + QStringLiteral("…");
        return text;
    };
    QStringList parts;
    for (int at = index; at >= 0 && parts.size() < 200; at = node(at).parent) {
        const Node& here = node(at);
        if (here.parent < 0)
            break;
        const Node& parent = node(here.parent);
        if (parent.kind == Kind::Sequence) {
            int position = 0;
            // Items hold no position of their own, so it is counted along the chain. An aliased
            // node is found at its anchor, which comes before any alias to it.
            for (int item = parent.first; item >= 0 && this->item(item).node != at;
                 item = this->item(item).next)
                ++position;
            parts.prepend(QStringLiteral("[%1]").arg(position));
        } else {
            // A node without a key here is itself a key, and gives its own name.
            parts.prepend(name(here.key >= 0 ? here.key : at));
        }
    }
    QString path;
    for (const QString& part : parts) {
        if (!path.isEmpty() && !part.startsWith(u'['))
            path += u'.';
        path += part;
    }
    return path;
}

// The error pointer is kept and written through on each refusal, so it must not be null and must
// outlive the composer.
YamlComposer::YamlComposer(QString* error, QByteArray placeholder)
    : m_error(error), m_placeholder(std::move(placeholder))
{
}

void YamlComposer::startDocument()
{
    // Anchors and open collections are indices into the old nodes, so all three are reset
    // together. Whatever is still wanted of the previous document has to be taken before this.
    m_document = YamlDocument();
    m_anchors.clear();
    m_open.clear();
}

bool YamlComposer::scalar(const yaml_event_t& event)
{
    const auto& data = event.data.scalar;
    YamlDocument::Node node;
    node.line = int(event.start_mark.line);
    node.at = int(m_document.pool.size());
    QByteArray value(reinterpret_cast<const char*>(data.value), qsizetype(data.length));
    if (!m_placeholder.isEmpty())
        value.replace(m_placeholder, "\xef\xbb\xbf");
    // Measured after the placeholder is put back, since that can change the length; at and size
    // must describe the bytes appended to the pool.
    node.size = int(value.size());
    m_document.pool.append(value);
    const QByteArrayView tag(data.tag ? reinterpret_cast<const char*>(data.tag) : "");
    node.tag = yamlTag(tag);
    node.plain = data.plain_implicit;
    // The current node count is the index add will give this node, so the tag has to be stored
    // before add is called.
    if (node.tag == YamlTag::Unknown)
        m_document.unknownTags.insert(int(m_document.nodes.size()), tag.toByteArray());
    return add(node, data.anchor);
}

bool YamlComposer::startCollection(const yaml_event_t& event, YamlDocument::Kind kind)
{
    // Counts the collections already open, so exactly YamlNestingLimit levels pass and the next
    // one is refused.
    if (m_open.size() >= std::size_t(YamlNestingLimit)) {
        *m_error = QStringLiteral("YAML 嵌套超过 %1 层，无法检查；Spring Boot 读 YAML 用的 "
                                  "SnakeYAML 也拒绝读这么深的文件")
                       .arg(YamlNestingLimit);
        return false;
    }
    YamlDocument::Node node;
    node.kind = kind;
    node.line = int(event.start_mark.line);
    node.open = true;
    const bool mapping = kind == YamlDocument::Kind::Mapping;
    const yaml_char_t* tag = mapping ? event.data.mapping_start.tag : event.data.sequence_start.tag;
    const QByteArrayView written(tag ? reinterpret_cast<const char*>(tag) : "");
    node.tag = yamlTag(written);
    if (node.tag == YamlTag::Unknown)
        m_document.unknownTags.insert(int(m_document.nodes.size()), written.toByteArray());
    if (!add(node, mapping ? event.data.mapping_start.anchor : event.data.sequence_start.anchor))
        return false;
    // Pushed only after add, which takes the top of the stack as the parent: pushed earlier, the
    // collection would become its own parent and item.
    m_open.push_back(int(m_document.nodes.size()) - 1);
    return true;
}

void YamlComposer::endCollection()
{
    // From here on aliases may name this collection; while it was open they were refused.
    m_document.nodes[std::size_t(m_open.back())].open = false;
    m_open.pop_back();
}

bool YamlComposer::alias(const yaml_event_t& event)
{
    QByteArray name(reinterpret_cast<const char*>(event.data.alias.anchor));
    // Looked up before the placeholder is replaced, because add stores anchor names as libyaml
    // gives them. The replaced name serves only the messages.
    const auto found = m_anchors.constFind(name);
    if (!m_placeholder.isEmpty())
        name.replace(m_placeholder, "\xef\xbb\xbf");
    if (found == m_anchors.cend()) {
        *m_error = QStringLiteral("读不懂这份配置：第 %1 行：别名 *%2 没有对应的锚点")
                       .arg(event.start_mark.line + 1)
                       .arg(QString::fromUtf8(name));
        return false;
    }
    // A node still open here encloses the alias, as in "&a [*a]". Refusing it keeps the item links
    // free of cycles.
    if (m_document.node(*found).open) {
        *m_error = QStringLiteral("第 %1 行：别名 *%2 用在了它所指的节点里面，展开没有尽头，"
                                  "无法检查；Spring Boot 读这份文件会栈溢出"
                                  "（StackOverflowError），应用启动不了")
                       .arg(event.start_mark.line + 1)
                       .arg(QString::fromUtf8(name));
        return false;
    }
    m_document.hasAliases = true;
    // Only an item is added: the node keeps the parent and key of the place where it was written.
    return link(*found, true);
}

bool YamlComposer::tooMany()
{
    *m_error = QStringLiteral("YAML 的节点超过 %1 个，不像是配置文件，无法检查").arg(YamlNodeLimit);
    return false;
}

bool YamlComposer::add(YamlDocument::Node node, const yaml_char_t* anchor)
{
    if (qsizetype(m_document.nodes.size()) >= YamlNodeLimit)
        return tooMany();
    if (!m_open.empty()) {
        node.parent = m_open.back();
        const YamlDocument::Node& parent = m_document.node(node.parent);
        // An odd count means the last item linked is a key still waiting for its value, which is
        // this node. With an even count the node is a key itself and its key stays -1. This has to
        // be read before link raises the count.
        if (parent.kind == YamlDocument::Kind::Mapping && parent.count % 2 == 1)
            node.key = m_document.item(parent.last).node;
    }
    m_document.nodes.push_back(node);
    const int index = int(m_document.nodes.size()) - 1;
    // A later anchor of the same name takes it over, as in SnakeYAML.
    if (anchor)
        m_anchors.insert(QByteArray(reinterpret_cast<const char*>(anchor)), index);
    return link(index, false);
}

// The node becomes the document's root or its open collection's next item.
bool YamlComposer::link(int index, bool alias)
{
    if (m_open.empty()) {
        m_document.root = index;
        return true;
    }
    // Aliases add items without adding nodes, so the bound on nodes alone would not hold them.
    if (qsizetype(m_document.items.size()) >= YamlNodeLimit)
        return tooMany();
    YamlDocument::Node& collection = m_document.nodes[std::size_t(m_open.back())];
    // An even count, taken before this item is added, means a key position: in "{a: b, <<: *x}"
    // the count is 2 when "<<" arrives. A "<<" in a value's place sets nothing.
    if (collection.kind == YamlDocument::Kind::Mapping && collection.count % 2 == 0 &&
        m_document.isMergeKey(index))
        collection.merges = true;
    m_document.items.push_back({index, -1, alias});
    const int item = int(m_document.items.size()) - 1;
    // Items of nested collections interleave in the shared vector, so each collection's own are
    // chained through next, and last makes appending constant time.
    if (collection.last >= 0)
        m_document.items[std::size_t(collection.last)].next = item;
    else
        collection.first = item;
    collection.last = item;
    ++collection.count;
    return true;
}
