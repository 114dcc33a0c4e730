#pragma once

#include "YamlScalarType.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct yaml_event_s;

// One YAML document as libyaml's events give it, aliases kept as references to the node they
// name: holding it costs no more than the text, whatever the aliases would expand to.
struct YamlDocument
{
    enum class Kind : quint8
    {
        Scalar,
        Sequence,
        Mapping
    };
    // Kept small: a pasted text may hold hundreds of thousands of them.
    struct Node
    {
        Kind kind = Kind::Scalar;
        YamlTag tag = YamlTag::Implicit;
        bool plain = false;  // a plain scalar, which SnakeYAML resolves by its form
        bool open = false;   // a collection whose end has not come yet
        bool merges = false; // a map with a "<<" key
        int line = 0;
        int at = 0; // a scalar's UTF-8 bytes in the pool
        int size = 0;
        int first = -1; // a collection's items (a map's keys and values in turn)
        int last = -1;
        int count = 0;
        int parent = -1; // the collection it is written in
        int key = -1;    // in a map: the key it is the value of; -1 for a key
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
    QHash<int, QByteArray> unknownTags; // of the nodes tagged YamlTag::Unknown, for the line
    std::optional<int> root;
    bool hasAliases = false;

    const Node& node(int index) const { return nodes[std::size_t(index)]; }
    const Item& item(int index) const { return items[std::size_t(index)]; }
    QString scalar(int index) const;
    // A key that makes its map take the entries of the value: "<<" bare or tagged "!", or any
    // scalar tagged !!merge.
    bool isMergeKey(int index) const;
    // A node's tag as written (!!str, !, a tag SnakeYAML does not know); empty for none.
    QString tagName(int index) const;
    // Where a node is written, as a dotted name (l[0].a), for a line to the user.
    QString pathTo(int index) const;
};

// Builds each document's nodes from libyaml's events, refusing what SnakeYAML's composer refuses
// (nesting past its limit, an alias without its anchor) and an alias inside the node it names,
// which nothing can flatten (Spring Boot runs out of stack on it).
class YamlComposer
{
public:
    // placeholder: the character U+FEFF was replaced with for libyaml, put back in the values.
    YamlComposer(QString* error, QByteArray placeholder);

    YamlDocument& document() { return m_document; }

    void startDocument();
    bool scalar(const yaml_event_s& event);
    bool startCollection(const yaml_event_s& event, YamlDocument::Kind kind);
    void endCollection();
    bool alias(const yaml_event_s& event);

private:
    bool tooMany();
    bool add(YamlDocument::Node node, const unsigned char* anchor);
    bool link(int index, bool alias);

    YamlDocument m_document;
    QHash<QByteArray, int> m_anchors;
    std::vector<int> m_open;
    QString* m_error;
    QByteArray m_placeholder;
};
