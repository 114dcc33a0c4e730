/*
 * Builds the objects of a parsed YAML document as SnakeYAML would, to find what it refuses and
 * what each map finally holds. A work list of frames replaces recursion: build runs step on the
 * top frame until none is left, and a handler either moves its frame on, pushes a child to be
 * built first, or fails with the error set. A mapping goes through its own keys, then any merges,
 * then its entries; a sequence through its items or pairs. Merging rewrites the working lists that
 * tuples hands out, while the final content is kept apart and read through entries.
 */
#include "YamlConstruction.h"

#include <QStringList>

#include <algorithm>

namespace {

using Kind = YamlDocument::Kind;

// Keeps a long value from swamping an error message: 41 UTF-16 units become the first 40 and an
// ellipsis.
QString shortened(QString text)
{
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("…");
    return text;
}

} // namespace

// A slot of -1 means that no entries were gathered for the node, as for a scalar or a plain list.
// The static empty list gives the returned reference something lasting to refer to.
const std::vector<YamlTuple>& YamlObjects::entries(int node) const
{
    static const std::vector<YamlTuple> none;
    const int slot = m_entrySlot[std::size_t(node)];
    return slot < 0 ? none : m_entries[std::size_t(slot)];
}

// Makes the node's working list on first use. m_lists, m_live and m_allPlain grow together, so
// that one slot number serves all three. The node must be a mapping, as its items are read in
// twos.
std::vector<YamlTuple>& YamlObjects::tuples(int node)
{
    int& slot = m_slot[std::size_t(node)];
    if (slot < 0) {
        std::vector<YamlTuple> list;
        const YamlDocument& document = *m_document;
        // Keys and values alternate in one chain: {a: 1, b: 2} is linked a, 1, b, 2 and gives the
        // tuples (a, 1) and (b, 2). A negative index ends it.
        for (int at = document.node(node).first; at >= 0;) {
            const YamlDocument::Item& key = document.item(at);
            const YamlDocument::Item& value = document.item(key.next);
            list.push_back({key.node, value.node, false});
            at = value.next;
        }
        slot = int(m_lists.size());
        m_live.push_back(qsizetype(list.size()));
        m_lists.push_back(std::move(list));
        m_allPlain.push_back(false);
    }
    return m_lists[std::size_t(slot)];
}

// Spring Boot's loader, each time it builds a map or takes it again through an alias, gives the
// map's present keys bare (KeyScalarNode).
void YamlObjects::markKeysPlain(int node)
{
    // Must come before the slot is read, as this call may be what creates it.
    std::vector<YamlTuple>& list = tuples(node);
    const int slot = m_slot[std::size_t(node)];
    // Spares a map reached through many aliases from being walked each time. finishMerge clears
    // the flag, because tuples taken from other maps may not be marked yet.
    if (m_allPlain[std::size_t(slot)])
        return;
    for (YamlTuple& tuple : list)
        tuple.plainKey = true;
    m_allPlain[std::size_t(slot)] = true;
}

qsizetype YamlObjects::liveTuples(int node)
{
    // Called for its effect: it makes sure the node has a slot.
    tuples(node);
    return m_live[std::size_t(m_slot[std::size_t(node)])];
}

// Spring Boot 2.7's loader asks it each time it builds a node or takes it again: a map's items
// are the ones it has then, after any merge.
bool YamlObjects::emptyNow(int node)
{
    // The moment of asking matters. {<<: *a} with an empty map a has one live tuple before its
    // merge and none after, so the same node can be non-empty at first and empty when an alias
    // takes it again.
    switch (m_document->node(node).kind) {
    case Kind::Mapping:
        return liveTuples(node) == 0;
    case Kind::Sequence:
        return m_document->node(node).count == 0;
    case Kind::Scalar:
        break;
    }
    return false;
}

// The result is false every time, so a handler can set the error and fail in one return statement.
bool YamlObjects::refuse(int line, const QString& problem)
{
    *m_error = springRefusesYaml(line, problem);
    return false;
}

// Settles the type from the tag, whether the value is plain, and its text. A node reached again
// through an alias keeps its first result.
bool YamlObjects::scalar(int node)
{
    if (m_built[std::size_t(node)])
        return true;
    const YamlDocument& document = *m_document;
    const YamlDocument::Node& written = document.node(node);
    const QString value = document.scalar(node);
    const std::optional<YamlScalarType> type =
        constructedScalarType(written.tag, written.plain, value);
    // The value is refused whichever case applies; the switch only picks the message that tells
    // the user why.
    if (!type) {
        switch (written.tag) {
        case YamlTag::Unknown:
            return refuse(written.line,
                          QStringLiteral("标签 %1 SnakeYAML 不认识").arg(document.tagName(node)));
        case YamlTag::Map:
        case YamlTag::Seq:
        case YamlTag::Set:
        case YamlTag::Omap:
        case YamlTag::Pairs:
            return refuse(written.line,
                          QStringLiteral("标签 %1 不能用在单个的值上").arg(document.tagName(node)));
        case YamlTag::Binary:
            // Text that only the newer SnakeYAML takes as Base64 gets a message of its own; other
            // bad Base64 falls through to the general one.
            if (isBinaryForSnakeYaml2(value))
                return refuse(written.line,
                              QStringLiteral("“%1”缺了 Base64 末尾的 =，Spring Boot 2.7 不读"
                                             "（Spring Boot 3 能读）")
                                  .arg(shortened(value)));
            [[fallthrough]];
        default:
            return refuse(written.line, QStringLiteral("“%1”不是标签 %2 能读的值")
                                            .arg(shortened(value), document.tagName(node)));
        }
    }
    // The << keys of a mapping never get here: ownKeys skips them and merge takes them out
    // unbuilt. One that does stands where a value or list item belongs.
    if (*type == YamlScalarType::Merge)
        return refuse(written.line, QStringLiteral("<< 只能用作映射的键"));
    m_shape[std::size_t(node)] = quint8(Shape::Scalar);
    m_type[std::size_t(node)] = *type;
    m_built[std::size_t(node)] = true;
    return true;
}

// SnakeYAML's constructObject on a node: built once, and a map's keys made bare each time.
bool YamlObjects::enter(int node)
{
    const YamlDocument::Node& written = m_document->node(node);
    // Comes before the check for built nodes, since taking a map again through an alias must mark
    // its keys as well.
    if (written.kind == Kind::Mapping)
        markKeysPlain(node);
    // The frame is finished in both cases. For a map or list already built, scalar returns true at
    // once on its own m_built check.
    if (m_built[std::size_t(node)] || written.kind == Kind::Scalar) {
        m_stack.pop_back();
        return scalar(node);
    }
    Frame& frame = m_stack.back();
    const bool unknown = written.tag == YamlTag::Unknown;
    if (written.kind == Kind::Mapping) {
        switch (written.tag) {
        case YamlTag::Implicit:
        case YamlTag::NonSpecific:
        case YamlTag::Map:
            m_shape[std::size_t(node)] = quint8(Shape::Map);
            break;
        case YamlTag::Set:
            m_shape[std::size_t(node)] = quint8(Shape::Set);
            break;
        default:
            return refuse(
                written.line,
                unknown ? QStringLiteral("标签 %1 SnakeYAML 不认识").arg(m_document->tagName(node))
                        : QStringLiteral("标签 %1 不能用在映射上").arg(m_document->tagName(node)));
        }
        frame.step = Step::OwnKeys;
        frame.at = 0;
        // One table of seen keys for each mapping in progress. A key may itself be a mapping with
        // its own table, which ownKeys pops before this one is used again.
        m_seen.emplace_back();
        return true;
    }
    frame.at = written.first;
    switch (written.tag) {
    case YamlTag::Implicit:
    case YamlTag::NonSpecific:
    case YamlTag::Seq:
        m_shape[std::size_t(node)] = quint8(Shape::List);
        frame.step = Step::Items;
        return true;
    // An omap is written as a list but ends up as a map, so only its shape differs from that of
    // pairs while the items are read.
    case YamlTag::Omap:
        m_shape[std::size_t(node)] = quint8(Shape::Map);
        frame.step = Step::Pairs;
        return true;
    case YamlTag::Pairs:
        m_shape[std::size_t(node)] = quint8(Shape::Pairs);
        frame.step = Step::Pairs;
        return true;
    default:
        return refuse(
            written.line,
            unknown ? QStringLiteral("标签 %1 SnakeYAML 不认识").arg(m_document->tagName(node))
                    : QStringLiteral("标签 %1 不能用在列表上").arg(m_document->tagName(node)));
    }
}

// One step of the work list; false when the document is refused.
bool YamlObjects::step()
{
    Frame& frame = m_stack.back();
    // Each call runs one handler once, which lets build look for a stop request in between.
    switch (frame.step) {
    case Step::Enter:
        return enter(frame.node);
    case Step::OwnKeys:
        return ownKeys(frame);
    case Step::Merge:
        return merge(frame);
    case Step::MergeList:
        return mergeList(frame);
    case Step::Merged:
        return finishMerge(frame);
    case Step::Entries:
        return buildEntries(frame);
    case Step::Items:
        return buildItems(frame);
    case Step::Pairs:
        return buildPairs(frame);
    }
    return false;
}

// A key of the map being built: built, its cost charged, and its identity in *id. Pushed when
// it must be built first; Refused past a bound or where SnakeYAML refuses it.
YamlObjects::Ready YamlObjects::builtKey(const YamlTuple& tuple, qint64* id)
{
    const Ready ready = key(tuple.key);
    if (ready != Ready::Yes)
        return ready;
    // A key that was only pushed has returned above, so it is charged when the frame comes back to
    // it and not twice.
    if (m_document->node(tuple.key).kind == Kind::Scalar && !keyCost(tuple.key))
        return Ready::Refused;
    *id = keyId(tuple);
    return Ready::Yes;
}

bool YamlObjects::ownKeys(Frame& frame)
{
    const YamlDocument& document = *m_document;
    const int node = frame.node;
    // SafeConstructor.processDuplicateKeys: every key but "<<" built and compared.
    // The list is looked up again each time: building a key may add lists.
    while (frame.at < int(tuples(node).size())) {
        const YamlTuple tuple = tuples(node)[std::size_t(frame.at)];
        // Gaps can be here before this map's own merge: if it was merged into another map first,
        // its << entries are already taken out.
        if (tuple.key < 0 || document.isMergeKey(tuple.key)) {
            ++frame.at;
            continue;
        }
        qint64 id = 0;
        // Pushed gives true and leaves frame.at alone, so the same key is tried again once it is
        // built; Refused gives false and ends the build.
        if (const Ready ready = builtKey(tuple, &id); ready != Ready::Yes)
            return ready == Ready::Pushed;
        QHash<qint64, int>& seen = m_seen.back();
        // The table keeps the node of the first key, so the message can name both lines. Lines are
        // stored from 0 and shown from 1.
        if (const auto earlier = seen.constFind(id); earlier != seen.cend()) {
            const YamlDocument::Node& written = document.node(tuple.key);
            *m_error = QStringLiteral("YAML 中的键 %1 重复（第 %2 行和第 %3 行）：Spring Boot "
                                      "不接受重复的键，应用启动时就会报错。请只留一个。")
                           .arg(document.pathTo(tuple.key))
                           .arg(document.node(*earlier).line + 1)
                           .arg(written.line + 1);
            return false;
        }
        seen.insert(id, tuple.key);
        ++frame.at;
    }
    m_seen.pop_back();
    // This frame waits at Merged while the frame pushed above it, for the same node, collects into
    // the new MergeInto. That frame alone is marked preferred, so the map's own keys win.
    if (document.node(node).merges) {
        frame.step = Step::Merged;
        m_merges.emplace_back();
        m_stack.push_back({node, Step::Merge, 0, true});
    } else {
        frame.step = Step::Entries;
        frame.at = 0;
    }
    return true;
}

bool YamlObjects::merge(Frame& frame)
{
    const YamlDocument& document = *m_document;
    const int node = frame.node;
    // SafeConstructor.mergeNode: "<<" entries taken out of the node as they are met, the
    // maps they name merged in turn, the first of a key kept, unless the map's own.
    // A taken-out entry is left as a gap (no key), which everything passes over: taking
    // it out of the list would cost as much as the list for each.
    while (frame.at < int(tuples(node).size())) {
        const YamlTuple tuple = tuples(node)[std::size_t(frame.at)];
        if (tuple.key < 0) {
            ++frame.at;
            continue;
        }
        if (document.isMergeKey(tuple.key)) {
            // Moves past the entry before pushing, so the frame resumes after it. m_live drops by
            // one because a gap no longer counts.
            tuples(node)[std::size_t(frame.at++)].key = -1;
            --m_live[std::size_t(m_slot[std::size_t(node)])];
            const YamlDocument::Node& merged = document.node(tuple.value);
            // The named map is not built here. Its tuples, and those of maps it merges in turn, go
            // into the same m_merges.back().
            if (merged.kind == Kind::Mapping) {
                m_stack.push_back({tuple.value, Step::Merge});
                return true;
            }
            if (merged.kind == Kind::Sequence) {
                m_stack.push_back({tuple.value, Step::MergeList, merged.first});
                return true;
            }
            return refuse(merged.line, QStringLiteral("<< 合并的只能是映射或映射的列表"));
        }
        qint64 id = 0;
        if (const Ready ready = builtKey(tuple, &id); ready != Ready::Yes)
            return ready == Ready::Pushed;
        // With a = {x: 1, y: 3}, the map {<<: *a, x: 2} first collects x: 1 and y: 3; its own x: 2
        // then replaces x where it stands, giving x: 2, y: 3. Between two merged maps the earlier
        // x stays.
        MergeInto& into = m_merges.back();
        if (const auto known = into.index.constFind(id); known == into.index.cend()) {
            into.values.push_back(tuple);
            into.index.insert(id, int(into.values.size()) - 1);
        } else if (frame.preferred) {
            into.values[std::size_t(*known)] = tuple;
        }
        ++frame.at;
    }
    m_stack.pop_back();
    return true;
}

bool YamlObjects::mergeList(Frame& frame)
{
    const YamlDocument& document = *m_document;
    if (frame.at < 0) {
        m_stack.pop_back();
        return true;
    }
    const int merged = document.item(frame.at).node;
    // Moves on before the push. The maps are taken in written order, so for a shared key the first
    // in the list wins.
    frame.at = document.item(frame.at).next;
    if (document.node(merged).kind != Kind::Mapping)
        return refuse(document.node(merged).line, QStringLiteral("<< 合并的列表里只能是映射"));
    m_stack.push_back({merged, Step::Merge});
    return true;
}

bool YamlObjects::finishMerge(Frame& frame)
{
    const int node = frame.node;
    const int slot = m_slot[std::size_t(node)];
    m_lists[std::size_t(slot)] = std::move(m_merges.back().values);
    // merge passes over gaps, so the new list has none and its size is the live count.
    m_live[std::size_t(slot)] = qsizetype(m_lists[std::size_t(slot)].size());
    m_merges.pop_back();
    m_allPlain[std::size_t(slot)] = false;
    frame.step = Step::Entries;
    frame.at = 0;
    return true;
}

bool YamlObjects::buildEntries(Frame& frame)
{
    const int node = frame.node;
    // The map filled in its final order: each key, then each value built (a set has none).
    int& slot = m_entrySlot[std::size_t(node)];
    // Done on the first visit only; the frame returns here after each key or value it has pushed.
    if (slot < 0) {
        slot = int(m_entries.size());
        std::vector<YamlTuple> live;
        for (const YamlTuple& tuple : tuples(node))
            if (tuple.key >= 0)
                live.push_back(tuple);
        m_entries.push_back(std::move(live));
    }
    const bool set = shape(node) == Shape::Set;
    while (frame.at < int(m_entries[std::size_t(slot)].size())) {
        const YamlTuple tuple = m_entries[std::size_t(slot)][std::size_t(frame.at)];
        // frame.second says whether the key at frame.at is ready and its value is next. For a set
        // it stays false and frame.at moves on after each key.
        if (!frame.second) {
            const Ready ready = key(tuple.key);
            if (ready != Ready::Yes)
                return ready == Ready::Pushed;
            frame.second = !set;
            frame.at += set ? 1 : 0;
            continue;
        }
        // Asked before the value is built, so a map met here for the first time is judged without
        // its merge.
        m_entries[std::size_t(slot)][std::size_t(frame.at)].emptyValue = emptyNow(tuple.value);
        frame.second = false;
        ++frame.at;
        m_stack.push_back({tuple.value});
        return true;
    }
    m_built[std::size_t(node)] = true;
    m_stack.pop_back();
    return true;
}

bool YamlObjects::buildItems(Frame& frame)
{
    const YamlDocument& document = *m_document;
    const int node = frame.node;
    if (frame.at < 0) {
        m_built[std::size_t(node)] = true;
        m_stack.pop_back();
        return true;
    }
    const int item = document.item(frame.at).node;
    // Kept by place in the list, not by node: an alias can find the same map empty where an
    // earlier item did not.
    m_emptyItem[std::size_t(frame.at)] = emptyNow(item);
    frame.at = document.item(frame.at).next;
    m_stack.push_back({item});
    return true;
}

bool YamlObjects::buildPairs(Frame& frame)
{
    const YamlDocument& document = *m_document;
    const int node = frame.node;
    // !!omap and !!pairs: a list of maps of one entry each, their keys built as values are.
    int& slot = m_entrySlot[std::size_t(node)];
    if (slot < 0) {
        slot = int(m_entries.size());
        m_entries.emplace_back();
    }
    if (frame.at < 0) {
        // For the items a: 1, b: 2, a: 3 the result is a: 3, b: 2. Plain pairs skip this and keep
        // all three.
        if (shape(node) == Shape::Map) {
            // A LinkedHashMap: a key again takes the later value, in the first place.
            std::vector<YamlTuple>& pairs = m_entries[std::size_t(slot)];
            std::vector<YamlTuple> map;
            QHash<qint64, int> index;
            for (const YamlTuple& pair : pairs) {
                const qint64 id = keyId(pair);
                if (const auto known = index.constFind(id); known != index.cend()) {
                    map[std::size_t(*known)].value = pair.value;
                    map[std::size_t(*known)].emptyValue = pair.emptyValue;
                } else {
                    index.insert(id, int(map.size()));
                    map.push_back(pair);
                }
            }
            pairs = std::move(map);
        }
        m_built[std::size_t(node)] = true;
        m_stack.pop_back();
        return true;
    }
    const int item = document.item(frame.at).node;
    // The kind is tested first because liveTuples can read only a mapping's items.
    if (document.node(item).kind != Kind::Mapping || liveTuples(item) != 1)
        return refuse(
            document.node(item).line,
            QStringLiteral("%1 的每一项都得是只有一个键的映射").arg(document.tagName(node)));
    // The one live tuple may have gaps before it. It is copied, since building its key or value
    // can change the lists.
    YamlTuple pair = *std::find_if(tuples(item).cbegin(), tuples(item).cend(),
                                   [](const YamlTuple& tuple) { return tuple.key >= 0; });
    // The key is made ready in one step and the value pushed in a later one; frame.at stays on the
    // item until then. The item's map itself is never pushed, so its keys are not marked plain
    // here.
    if (!frame.second) {
        const Ready ready = key(pair.key);
        if (ready != Ready::Yes)
            return ready == Ready::Pushed;
        frame.second = true;
        return true;
    }
    frame.second = false;
    frame.at = document.item(frame.at).next;
    pair.emptyValue = emptyNow(pair.value);
    m_entries[std::size_t(slot)].push_back(pair);
    m_stack.push_back({pair.value});
    return true;
}

bool YamlObjects::build(const YamlDocument& document, YamlReadWork* work, QString* error)
{
    // The pointers are kept for the handlers, so the document, work and error must stay alive
    // while the build runs.
    m_document = &document;
    m_work = work;
    m_error = error;
    const std::size_t count = document.nodes.size();
    m_shape.assign(count, quint8(Shape::None));
    m_type.assign(count, YamlScalarType::Str);
    m_built.assign(count, false);
    m_emptyItem.assign(document.items.size(), false);
    // -1 stands for no list yet; tuples and the entry builders fill these in when first needed.
    m_slot.assign(count, -1);
    m_entrySlot.assign(count, -1);
    m_identity.assign(count, -1);
    m_extent.assign(count, Extent());
    m_extentKnown.assign(count, false);
    // A text without a root node is valid and leaves nothing built.
    if (!document.root)
        return true;
    // Asked before the root is built, as for every value and item.
    m_emptyRoot = emptyNow(*document.root);
    m_stack.push_back({*document.root});
    while (!m_stack.empty()) {
        if (work->stopped()) {
            *error = checkStopped();
            return false;
        }
        if (!step())
            return false;
    }
    return true;
}
