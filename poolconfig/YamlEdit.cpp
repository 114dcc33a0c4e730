#include "YamlEdit.h"

#include "ReadLimits.h"
#include "YamlNodePositions.h"
#include "YamlQuoted.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// A setting to add to a map, with the elements still missing below it.
struct Addition
{
    SettingPath missing;
    QString value;
};

class YamlEditor : public SettingsEditor
{
public:
    YamlEditor(QString text, std::vector<PositionedYamlNode> nodes, std::vector<int> roots)
        : m_text(std::move(text)), m_nodes(std::move(nodes)), m_roots(std::move(roots))
    {
    }

    std::optional<QString> value(const SettingPath& written) const override
    {
        const SettingPath path = flat(written);
        const Found found = find(path);
        if (found.node < 0 || found.matched != path.size())
            return std::nullopt;
        const PositionedYamlNode& node = m_nodes[std::size_t(found.node)];
        if (node.kind != PositionedYamlNode::Kind::Scalar)
            return std::nullopt;
        return node.value;
    }

    QList<ConfigDataSource> children(const SettingPath& written) const override
    {
        const SettingPath path = flat(written);
        QList<ConfigDataSource> names;
        QSet<QString> seen; // a map of many keys stays linear
        // Names below the path, from nested maps and from dotted keys that go past it alike.
        for (const Found& found : findAll(path)) {
            const PositionedYamlNode& map = m_nodes[std::size_t(found.node)];
            if (map.kind != PositionedYamlNode::Kind::Mapping)
                continue;
            const qsizetype remaining = path.size() - found.matched;
            for (std::size_t i = 0; i + 1 < map.children.size(); i += 2) {
                const PositionedYamlNode& key = m_nodes[std::size_t(map.children[i])];
                if (key.kind != PositionedYamlNode::Kind::Scalar)
                    continue;
                const QStringList elements = key.value.split(QLatin1Char('.'));
                if (elements.size() <= remaining)
                    continue;
                bool same = true;
                for (qsizetype e = 0; e < remaining && same; ++e)
                    same = sameElement(elements[e], path[found.matched + e]);
                const QString& name = elements[remaining];
                if (same && !seen.contains(name)) {
                    seen.insert(name);
                    names.append({name, key.line});
                }
            }
        }
        return names;
    }

    bool set(const SettingPath& given, const QString& value, SettingValueKind kind,
             const SettingPath& dataSource) override
    {
        const SettingPath path = flat(given);
        const QString written = kind == SettingValueKind::Boolean ? value : yamlQuoted(value);
        const Found found = find(path);
        if (found.node < 0) {
            problem = QStringLiteral("这份 YAML 是空的");
            return false;
        }
        const PositionedYamlNode& node = m_nodes[std::size_t(found.node)];
        if (found.matched == path.size()) {
            if (node.kind != PositionedYamlNode::Kind::Scalar) {
                problem = QStringLiteral("第 %1 行的 %2 不是单个的值，无法改写")
                              .arg(node.line)
                              .arg(path.join(QLatin1Char('.')));
                return false;
            }
            if (node.plain && node.value.isEmpty()) {
                // An empty value's position is where the next token starts: write after the
                // key's colon instead.
                const PositionedYamlNode& key = m_nodes[std::size_t(keyOf(found.node))];
                const qsizetype colon = m_text.indexOf(QLatin1Char(':'), key.end);
                if (colon < 0)
                    return false;
                // After the blank that follows the colon, when there is one.
                if (colon + 1 < m_text.size() && m_text[colon + 1] == u' ')
                    m_replacements.append({colon + 2, colon + 2, written});
                else
                    m_replacements.append({colon + 1, colon + 1, QLatin1Char(' ') + written});
                return true;
            }
            // A block scalar (| or >) ends after its last line's end and the blank lines
            // after it, which stay.
            qsizetype end = node.end;
            if (node.block) {
                while (end > node.start && QLatin1String(" \t\r\n").contains(m_text[end - 1]))
                    --end;
            }
            m_replacements.append({node.start, end, written});
            return true;
        }
        // Where the data source's own map is missing, its settings are written as dotted keys
        // (spring.datasource.druid.url: …): one line each, beside those already written so.
        SettingPath missing = missingElements(given, found.matched);
        if (found.matched < flat(dataSource).size())
            missing = SettingPath{missing.join(QLatin1Char('.'))};
        if ((node.kind != PositionedYamlNode::Kind::Mapping && !isEmptyValue(found.node)) ||
            (node.kind == PositionedYamlNode::Kind::Mapping &&
             hasKey(found.node, missing.front()))) {
            problem = QStringLiteral("第 %1 行无法加入 %2")
                          .arg(node.line)
                          .arg(path.join(QLatin1Char('.')));
            return false;
        }
        m_additions[found.node].push_back({missing, written});
        return true;
    }

    bool remove(const SettingPath& written) override
    {
        const SettingPath path = flat(written);
        const Found found = find(path);
        if (found.node < 0 || found.matched != path.size() ||
            m_nodes[std::size_t(found.node)].parent < 0)
            return true;
        const PositionedYamlNode& value = m_nodes[std::size_t(found.node)];
        const PositionedYamlNode& key = m_nodes[std::size_t(keyOf(found.node))];
        const qsizetype lineStart = startOfLine(key.start);
        const bool ownLines =
            value.parent >= 0 && !m_nodes[std::size_t(value.parent)].flow &&
            value.kind == PositionedYamlNode::Kind::Scalar &&
            QStringView(m_text).mid(lineStart, key.start - lineStart).trimmed().isEmpty();
        if (!ownLines) {
            // Inside a flow map the entry cannot go by lines: it is emptied instead, which the
            // pool reads as no password, as if it were gone.
            if (value.plain && value.value.isEmpty())
                return set(written, QString(), SettingValueKind::Text, {});
            m_replacements.append({value.start, value.end, QStringLiteral("\"\"")});
            return true;
        }
        // An empty value's position is the next token's, maybe lines below: the key's line
        // is the entry's then.
        const bool empty = value.plain && value.value.isEmpty();
        m_replacements.append({lineStart, afterLine(empty ? key.end : value.end), QString()});
        return true;
    }

    TextReplacements replacements() override
    {
        TextReplacements all = m_replacements;
        // Deeper maps first where two end on the same line, so each addition stays in its map.
        std::vector<std::pair<int, std::vector<Addition>>> maps(m_additions.begin(),
                                                                m_additions.end());
        std::stable_sort(maps.begin(), maps.end(), [this](const auto& a, const auto& b) {
            return m_nodes[std::size_t(a.first)].depth > m_nodes[std::size_t(b.first)].depth;
        });
        for (const auto& [map, additions] : maps)
            all.append(addedTo(map, additions));
        return all;
    }

private:
    struct Found
    {
        int node = -1;
        qsizetype matched = 0; // path elements matched down to node
    };

    // Every node the path leads to, matched as far as it goes, in the text's order; a work list,
    // not recursion, however deep the maps.
    std::vector<Found> findAll(const SettingPath& path) const
    {
        std::vector<Found> results;
        std::vector<Found> work;
        for (auto root = m_roots.rbegin(); root != m_roots.rend(); ++root)
            work.push_back({*root, 0});
        while (!work.empty()) {
            const Found at = work.back();
            work.pop_back();
            results.push_back(at);
            const PositionedYamlNode& map = m_nodes[std::size_t(at.node)];
            if (map.kind != PositionedYamlNode::Kind::Mapping || at.matched == path.size())
                continue;
            for (std::size_t i = map.children.size(); i >= 2; i -= 2) {
                const PositionedYamlNode& key = m_nodes[std::size_t(map.children[i - 2])];
                if (key.kind != PositionedYamlNode::Kind::Scalar)
                    continue;
                const QStringList elements = key.value.split(QLatin1Char('.'));
                if (at.matched + elements.size() > path.size())
                    continue;
                bool same = true;
                for (qsizetype e = 0; e < elements.size() && same; ++e)
                    same = sameElement(elements[e], path[at.matched + e]);
                if (same)
                    work.push_back({map.children[i - 1], at.matched + elements.size()});
            }
        }
        return results;
    }

    // The path by the elements keys are matched with: an element may hold dots
    // (config.decrypt, a key of a map of connection properties), which a key matches alike
    // written whole or nested.
    static SettingPath flat(const SettingPath& path)
    {
        return path.isEmpty() ? path : path.join(QLatin1Char('.')).split(QLatin1Char('.'));
    }

    // The path's elements as given from the flat element matched on: what a setting added
    // writes as its keys.
    static SettingPath missingElements(const SettingPath& path, qsizetype matched)
    {
        SettingPath missing;
        qsizetype at = 0;
        for (const QString& element : path) {
            const QStringList pieces = element.split(QLatin1Char('.'));
            if (at + pieces.size() > matched)
                missing.append(
                    pieces.mid(std::max<qsizetype>(matched - at, 0)).join(QLatin1Char('.')));
            at += pieces.size();
        }
        return missing;
    }

    // The setting itself, the last in the text; else the map matched furthest along the path
    // (or an empty value, which takes a map), where a setting added goes.
    Found find(const SettingPath& path) const
    {
        Found best;
        const auto rank = [this, &path](const Found& found) {
            if (found.matched == path.size())
                return 2;
            const bool map =
                m_nodes[std::size_t(found.node)].kind == PositionedYamlNode::Kind::Mapping;
            return map || isEmptyValue(found.node) ? 1 : 0;
        };
        for (const Found& found : findAll(path)) {
            if (best.node < 0 || rank(found) > rank(best) ||
                (rank(found) == rank(best) &&
                 (found.matched > best.matched ||
                  (found.matched == best.matched && m_nodes[std::size_t(found.node)].start >=
                                                        m_nodes[std::size_t(best.node)].start))))
                best = found;
        }
        return best;
    }

    // The map already has the first key an addition would write (a value that is no map, in
    // the way of the path): adding it again would repeat the key.
    bool hasKey(int mapIndex, const QString& written) const
    {
        const QStringList wanted = written.split(QLatin1Char('.'));
        const PositionedYamlNode& map = m_nodes[std::size_t(mapIndex)];
        for (std::size_t i = 0; i + 1 < map.children.size(); i += 2) {
            const QStringList elements =
                m_nodes[std::size_t(map.children[i])].value.split(QLatin1Char('.'));
            bool same = elements.size() == wanted.size();
            for (qsizetype e = 0; e < elements.size() && same; ++e)
                same = sameElement(elements[e], wanted[e]);
            if (same)
                return true;
        }
        return false;
    }

    // A key with nothing after it (druid:), which a map added below it fills.
    bool isEmptyValue(int node) const
    {
        const PositionedYamlNode& value = m_nodes[std::size_t(node)];
        return value.kind == PositionedYamlNode::Kind::Scalar && value.plain &&
               value.value.isEmpty() && value.parent >= 0 && keyOf(node) != node;
    }

    int keyOf(int value) const
    {
        const PositionedYamlNode& map = m_nodes[std::size_t(m_nodes[std::size_t(value)].parent)];
        for (std::size_t i = 1; i < map.children.size(); i += 2) {
            if (map.children[i] == value)
                return map.children[i - 1];
        }
        return value;
    }

    qsizetype startOfLine(qsizetype at) const
    {
        while (at > 0 && m_text[at - 1] != u'\n' && m_text[at - 1] != u'\r')
            --at;
        return at;
    }

    // After the end of the line the offset is on, its line end included.
    qsizetype afterLine(qsizetype at) const
    {
        if (at > 0 && (m_text[at - 1] == u'\n' || m_text[at - 1] == u'\r') &&
            !(m_text[at - 1] == u'\r' && at < m_text.size() && m_text[at] == u'\n'))
            return at;
        while (at < m_text.size() && m_text[at] != u'\n' && m_text[at] != u'\r')
            ++at;
        if (at < m_text.size())
            at += m_text[at] == u'\r' && at + 1 < m_text.size() && m_text[at + 1] == u'\n' ? 2 : 1;
        return at;
    }

    // The last node written inside the map, however deep.
    int lastWithin(int node) const
    {
        while (!m_nodes[std::size_t(node)].children.empty() &&
               m_nodes[std::size_t(node)].kind != PositionedYamlNode::Kind::Alias)
            node = m_nodes[std::size_t(node)].children.back();
        return node;
    }

    // The settings added to one map as a tree, so that two under the same missing name
    // (druid.filters, druid.connection-properties) share it rather than repeat the key.
    struct AddedNode
    {
        QString name;
        QString value; // for a leaf
        std::vector<int> children;
    };

    static std::vector<AddedNode> addedTree(const std::vector<Addition>& additions)
    {
        std::vector<AddedNode> tree(1);
        for (const Addition& addition : additions) {
            int at = 0;
            for (qsizetype i = 0; i < addition.missing.size(); ++i) {
                const bool leaf = i + 1 == addition.missing.size();
                int next = -1;
                for (const int child : tree[std::size_t(at)].children) {
                    if (!leaf && tree[std::size_t(child)].name == addition.missing[i] &&
                        !tree[std::size_t(child)].children.empty())
                        next = child;
                }
                if (next < 0) {
                    next = int(tree.size());
                    tree.push_back({addition.missing[i], leaf ? addition.value : QString(), {}});
                    tree[std::size_t(at)].children.push_back(next);
                }
                at = next;
            }
        }
        return tree;
    }

    // A flow map's entries: name: value, or name: {…} around the entries below it. The tree is
    // as deep as the names the edit adds (three at most), whatever the text.
    static QString flowEntries(const std::vector<AddedNode>& tree, int node)
    {
        QStringList entries;
        for (const int child : tree[std::size_t(node)].children) {
            const AddedNode& added = tree[std::size_t(child)];
            entries.append(added.name + QLatin1String(": ") +
                           (added.children.empty()
                                ? added.value
                                : QLatin1Char('{') + flowEntries(tree, child) + QLatin1Char('}')));
        }
        return entries.join(QLatin1String(", "));
    }

    TextReplacement addedTo(int mapIndex, const std::vector<Addition>& additions) const
    {
        const PositionedYamlNode& map = m_nodes[std::size_t(mapIndex)];
        const std::vector<AddedNode> tree = addedTree(additions);
        const QString lineEnd = lineEndOf(m_text);
        if (map.kind == PositionedYamlNode::Kind::Scalar) {
            // An empty value: a flow map after the key's colon inside braces, else the lines
            // of a block map below the key, two spaces deeper.
            const PositionedYamlNode& key = m_nodes[std::size_t(keyOf(mapIndex))];
            const qsizetype colon = m_text.indexOf(QLatin1Char(':'), key.end);
            if (m_nodes[std::size_t(map.parent)].flow)
                return {colon + 1, colon + 1,
                        QLatin1String(" {") + flowEntries(tree, 0) + QLatin1Char('}')};
            const qsizetype at = afterLine(colon + 1);
            const QString indent(key.start - startOfLine(key.start) + 2, QLatin1Char(' '));
            return {at, at, blockLines(tree, indent, at)};
        }
        if (map.flow) {
            const QString text =
                (map.children.empty() ? QString() : QStringLiteral(", ")) + flowEntries(tree, 0);
            const qsizetype brace = m_text.lastIndexOf(QLatin1Char('}'), map.end - 1);
            return {brace, brace, text};
        }
        const PositionedYamlNode& firstKey = m_nodes[std::size_t(map.children.front())];
        const QString indent(firstKey.start - startOfLine(firstKey.start), QLatin1Char(' '));
        const qsizetype at = afterLine(m_nodes[std::size_t(lastWithin(mapIndex))].end);
        return {at, at, blockLines(tree, indent, at)};
    }

    // Each name on its line, two spaces deeper than the one it is under, inserted at at.
    QString blockLines(const std::vector<AddedNode>& tree, const QString& indent,
                       qsizetype at) const
    {
        const QString lineEnd = lineEndOf(m_text);
        QString text;
        if (at > 0 && m_text[at - 1] != u'\n' && m_text[at - 1] != u'\r')
            text += lineEnd;
        std::vector<std::pair<int, int>> work; // node, level
        const std::vector<int>& top = tree.front().children;
        for (auto it = top.rbegin(); it != top.rend(); ++it)
            work.emplace_back(*it, 0);
        while (!work.empty()) {
            const auto [node, level] = work.back();
            work.pop_back();
            const AddedNode& added = tree[std::size_t(node)];
            text += indent + QString(2 * level, QLatin1Char(' ')) + added.name + QLatin1Char(':');
            if (added.children.empty())
                text += QLatin1Char(' ') + added.value;
            text += lineEnd;
            for (auto it = added.children.rbegin(); it != added.children.rend(); ++it)
                work.emplace_back(*it, level + 1);
        }
        return text;
    }

    QString m_text;
    std::vector<PositionedYamlNode> m_nodes;
    std::vector<int> m_roots;
    TextReplacements m_replacements;
    std::map<int, std::vector<Addition>> m_additions;
};

} // namespace

std::unique_ptr<SettingsEditor> yamlEditor(const QString& text, QString* error,
                                           const CheckStop* stop)
{
    std::optional<YamlNodePositions> read = readYamlNodePositions(text, error, stop);
    if (!read)
        return nullptr;
    return std::make_unique<YamlEditor>(text, std::move(read->nodes), std::move(read->roots));
}
