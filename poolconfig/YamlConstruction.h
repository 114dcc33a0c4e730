#pragma once

#include "YamlDocument.h"
#include "YamlReadWork.h"

#include <QHash>

#include <vector>

// One entry of a map as SnakeYAML builds it. plainKey: Spring Boot's loader built the key as a
// bare object. A key that came in through a merge, from a map not built on its own before, is
// an OriginTrackedValue instead: it equals no bare key, and Spring's flattening, which wants a
// String, cannot take it in a map inside a list.
struct YamlTuple
{
    int key;
    int value;
    bool plainKey = false;
    // The value was a map or list without items when the map took it: Spring Boot 2.7's loader
    // keeps it whole then (an OriginTrackedValue), where Spring Boot 3 flattens it as any other.
    bool emptyValue = false;
};

// The Java objects SnakeYAML builds of one document's nodes, as Spring Boot's loader
// (OriginTrackedYamlLoader) sets it up: scalars typed by their tags, maps with their merges done
// per key, keys compared as the Java objects compare. It follows SnakeYAML's order and its
// changes to the nodes it merges, which decide what a later merge of the same node brings, and
// it keeps its own work list: no recursion as deep as the text.
class YamlObjects
{
public:
    enum class Shape : quint8
    {
        None,
        Scalar,
        Map,  // a mapping, or a !!omap list of one-entry maps
        List, // a sequence
        Set,  // a !!set mapping: a collection of its keys
        Pairs // a !!pairs list: arrays, text to nobody
    };
    struct Extent
    {
        qint64 nodes = 1; // as a Java hashCode or toString visits them
        int depth = 0;    // collections nested, aliases expanded
    };

    // False with a line in *error where Spring Boot refuses the document, or past a bound.
    bool build(const YamlDocument& document, YamlReadWork* work, QString* error);

    Shape shape(int node) const { return Shape(m_shape[std::size_t(node)]); }
    YamlScalarType type(int node) const { return m_type[std::size_t(node)]; }
    // A Map's or Set's entries (a Set's values are never built), a Pairs' arrays, in order.
    const std::vector<YamlTuple>& entries(int node) const;
    // As YamlTuple::emptyValue, for a list's item (by its item in the document) and the root.
    bool emptyItem(int item) const { return m_emptyItem[std::size_t(item)]; }
    bool emptyRoot() const { return m_emptyRoot; }
    Extent extent(int node);

private:
    enum class Step : quint8
    {
        Enter,
        OwnKeys,
        Merge,
        MergeList,
        Merged,
        Entries,
        Items,
        Pairs
    };
    struct Frame
    {
        int node;
        Step step = Step::Enter;
        int at = 0;
        bool preferred = false; // a merge into the map itself, whose own keys win
        bool second = false;    // an entry's value is next
    };
    struct MergeInto
    {
        QHash<qint64, int> index; // a key's place in values
        std::vector<YamlTuple> values;
    };
    enum class Ready
    {
        Yes,
        Pushed,
        Refused
    };

    std::vector<YamlTuple>& tuples(int node);
    qsizetype liveTuples(int node);
    void markKeysPlain(int node);
    Ready key(int node);
    bool scalar(int node);
    bool enter(int node);
    bool keyCost(int node);
    qint64 keyId(const YamlTuple& tuple);
    int identity(int node);
    bool refuse(int line, const QString& problem);
    bool emptyNow(int node);
    bool step();
    // One step of each kind: false where the document is refused.
    bool ownKeys(Frame& frame);
    bool merge(Frame& frame);
    bool mergeList(Frame& frame);
    bool finishMerge(Frame& frame);
    bool buildEntries(Frame& frame);
    bool buildItems(Frame& frame);
    bool buildPairs(Frame& frame);
    Ready builtKey(const YamlTuple& tuple, qint64* id);

    const YamlDocument* m_document = nullptr;
    YamlReadWork* m_work = nullptr;
    QString* m_error = nullptr;
    std::vector<quint8> m_shape;
    std::vector<YamlScalarType> m_type;
    std::vector<bool> m_built;
    std::vector<bool> m_emptyItem;
    bool m_emptyRoot = false;
    std::vector<int> m_slot; // a mapping's value list in m_lists
    // SnakeYAML's mapping nodes, as it changes them; an entry a merge took out has no key (-1).
    std::vector<std::vector<YamlTuple>> m_lists;
    std::vector<bool> m_allPlain;  // by slot: every key of the list built bare
    std::vector<qsizetype> m_live; // by slot: the entries not taken out
    std::vector<int> m_entrySlot;
    std::vector<std::vector<YamlTuple>> m_entries;
    std::vector<int> m_identity;
    QHash<QString, int> m_identities;
    std::vector<Extent> m_extent;
    std::vector<bool> m_extentKnown;
    std::vector<Frame> m_stack;
    std::vector<QHash<qint64, int>> m_seen; // the own keys of the maps being built
    std::vector<MergeInto> m_merges;
};
