#include "YamlConstruction.h"

#include <QStringList>

#include <algorithm>

// Keys as SnakeYAML builds them and Java compares them: a map's keys are told apart by their
// Java objects' equality, and a map or list as a key costs a walk over all of it each time.

namespace {

using Kind = YamlDocument::Kind;

// Where a count of nodes stops growing: far past every bound, and clear of overflow.
constexpr qint64 ExtentCap = qint64(1) << 50;

} // namespace

// SnakeYAML's constructObject(keyNode): a scalar key at once, a map or list key on the work
// list.
YamlObjects::Ready YamlObjects::key(int node)
{
    const Kind kind = m_document->node(node).kind;
    if (kind == Kind::Scalar)
        return scalar(node) ? Ready::Yes : Ready::Refused;
    if (kind == Kind::Mapping)
        markKeysPlain(node);
    if (m_built[std::size_t(node)])
        return keyCost(node) ? Ready::Yes : Ready::Refused;
    m_stack.push_back({node});
    return Ready::Pushed;
}

// A map or list as a key is hashed, and so visited whole, each time a map takes it.
bool YamlObjects::keyCost(int node)
{
    if (m_document->node(node).kind == Kind::Scalar) {
        ++m_work->expansion;
        return true;
    }
    const Extent measure = extent(node);
    if (measure.depth > ExpandedNestingLimit) {
        *m_error = yamlTooDeep();
        return false;
    }
    m_work->expansion += measure.nodes;
    if (m_work->expansion > AliasExpansionLimit) {
        *m_error = yamlAliasBomb();
        return false;
    }
    return true;
}

// Equal for two keys exactly when their Java objects are equal.
qint64 YamlObjects::keyId(const YamlTuple& tuple)
{
    const int id = identity(tuple.key);
    const bool wrapped = !tuple.plainKey && shape(tuple.key) == Shape::Scalar &&
                         type(tuple.key) != YamlScalarType::Null;
    return (qint64(id) << 1) | (wrapped ? 1 : 0);
}

// One loop over a work list of its own (no recursion as deep as the text): its length is that
// of the shapes it tells apart.
int YamlObjects::identity(int node)
{
    if (m_identity[std::size_t(node)] >= 0)
        return m_identity[std::size_t(node)];
    std::vector<std::pair<int, bool>> pending{{node, false}};
    while (!pending.empty()) {
        const auto [at, childrenDone] = pending.back();
        if (m_identity[std::size_t(at)] >= 0) {
            pending.pop_back();
            continue;
        }
        const Shape kind = shape(at);
        if (!childrenDone) {
            pending.back().second = true;
            if (kind == Shape::Map || kind == Shape::Set) {
                for (const YamlTuple& entry : entries(at)) {
                    pending.push_back({entry.key, false});
                    if (kind == Shape::Map)
                        pending.push_back({entry.value, false});
                }
            } else if (kind == Shape::List) {
                for (int item = m_document->node(at).first; item >= 0;
                     item = m_document->item(item).next)
                    pending.push_back({m_document->item(item).node, false});
            }
            continue;
        }
        pending.pop_back();
        QString form;
        switch (kind) {
        case Shape::Scalar:
            // A byte array equals only itself.
            form = type(at) == YamlScalarType::Binary
                       ? QStringLiteral("B#%1").arg(at)
                       : yamlScalarIdentity(type(at), m_document->scalar(at));
            break;
        case Shape::Map:
        case Shape::Set: {
            // Java's maps and sets are equal whatever their order.
            QStringList parts;
            for (const YamlTuple& entry : entries(at))
                parts << QString::number(keyId(entry)) +
                             (kind == Shape::Map
                                  ? u'=' + QString::number(m_identity[std::size_t(entry.value)])
                                  : QString());
            parts.sort();
            form =
                (kind == Shape::Map ? QStringLiteral("M") : QStringLiteral("S")) + parts.join(u',');
            break;
        }
        case Shape::List: {
            form = QStringLiteral("L");
            for (int item = m_document->node(at).first; item >= 0;
                 item = m_document->item(item).next)
                form +=
                    QString::number(m_identity[std::size_t(m_document->item(item).node)]) + u',';
            break;
        }
        case Shape::Pairs:
        case Shape::None:
            form = QStringLiteral("P#%1").arg(at);
            break;
        }
        const auto found = m_identities.constFind(form);
        const int id = found != m_identities.cend() ? *found : int(m_identities.size());
        if (found == m_identities.cend())
            m_identities.insert(form, id);
        m_identity[std::size_t(at)] = id;
    }
    return m_identity[std::size_t(node)];
}

YamlObjects::Extent YamlObjects::extent(int node)
{
    if (m_extentKnown[std::size_t(node)])
        return m_extent[std::size_t(node)];
    std::vector<std::pair<int, bool>> pending{{node, false}};
    while (!pending.empty()) {
        const auto [at, childrenDone] = pending.back();
        if (m_extentKnown[std::size_t(at)]) {
            pending.pop_back();
            continue;
        }
        const Shape kind = shape(at);
        std::vector<int> children;
        if (kind == Shape::Map || kind == Shape::Set) {
            for (const YamlTuple& entry : entries(at)) {
                children.push_back(entry.key);
                if (kind == Shape::Map)
                    children.push_back(entry.value);
            }
        } else if (kind == Shape::List) {
            for (int item = m_document->node(at).first; item >= 0;
                 item = m_document->item(item).next)
                children.push_back(m_document->item(item).node);
        }
        if (!childrenDone) {
            pending.back().second = true;
            for (const int child : children)
                pending.push_back({child, false});
            continue;
        }
        pending.pop_back();
        Extent measure;
        if (kind == Shape::Pairs) {
            measure.nodes = 1 + qint64(entries(at).size());
            measure.depth = 1;
        } else if (kind != Shape::Scalar) {
            for (const int child : children) {
                const Extent& inner = m_extent[std::size_t(child)];
                measure.nodes = std::min(ExtentCap, measure.nodes + inner.nodes);
                measure.depth = std::max(measure.depth, inner.depth);
            }
            ++measure.depth;
        }
        m_extent[std::size_t(at)] = measure;
        m_extentKnown[std::size_t(at)] = true;
    }
    return m_extent[std::size_t(node)];
}
