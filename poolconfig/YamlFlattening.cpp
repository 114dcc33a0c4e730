#include "YamlFlattening.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

using Shape = YamlObjects::Shape;

// Java's Character.isWhitespace, which Spring's StringUtils.hasText asks of a name.
bool javaWhitespace(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\u00a0' || u == u'\u2007' || u == u'\u202f')
        return false;
    if ((u >= 0x09 && u <= 0x0d) || (u >= 0x1c && u <= 0x1f))
        return true;
    const QChar::Category category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

bool hasText(const QString& name)
{
    for (const QChar c : name)
        if (!javaWhitespace(c))
            return true;
    return false;
}

QString shortened(QString text)
{
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("…");
    return text;
}

class Flattener
{
public:
    Flattener(const YamlDocument& document, YamlObjects& objects, YamlReadWork* work,
              SettingEntries* entries, YamlBootDifferences* differences, QString* error)
        : m_document(document), m_objects(objects), m_work(work), m_entries(entries),
          m_bootDifferences(differences), m_error(error)
    {
    }

    bool run();

private:
    struct Entry
    {
        QString name;
        int value;
        bool empty; // YamlTuple::emptyValue
    };
    // A map or list being flattened; m_path holds its name while it is on top.
    struct Frame
    {
        int node = -1;
        qsizetype pathLength = 0;
        bool hasText = false; // StringUtils.hasText of the name: a name of blanks prefixes nothing
        bool asMap = false; // reached from the root through maps only, which Spring's asMap copies
        qsizetype at = 0;
        int item = -1; // a list's next item
        std::vector<Entry> entries;
    };

    bool visit(int node, bool hasText, bool asMap, bool keptWhole);
    bool push(int node, bool hasText, bool asMap);
    bool next();
    bool mapEntries(Frame* frame);
    std::optional<QString> keyName(int key);
    bool javaText(int node, QString* text);
    // The line is the value's, 1-based.
    bool addSetting(const QString& value, bool isText, int line);
    bool empty(int node, bool map, bool keptWhole);
    bool tooLarge();
    bool refuse(int line, const QString& problem);

    const YamlDocument& m_document;
    YamlObjects& m_objects;
    YamlReadWork* m_work;
    SettingEntries* m_entries;
    YamlBootDifferences* m_bootDifferences;
    QString* m_error;
    QString m_path;
    std::vector<Frame> m_stack;
    SettingEntries m_settings; // this document's, Spring's LinkedHashMap
    QHash<QString, qsizetype> m_index;
    QHash<qsizetype, YamlBootDifference> m_differences; // by the setting's place in m_settings
    qsizetype m_emitted = 0;
};

bool Flattener::refuse(int line, const QString& problem)
{
    *m_error = springRefusesYaml(line, problem);
    return false;
}

bool Flattener::tooLarge()
{
    *m_error = m_document.hasAliases
                   ? yamlAliasBomb()
                   : QStringLiteral("展开后的设置过多过长，不像是配置文件，无法检查");
    return false;
}

bool Flattener::addSetting(const QString& value, bool isText, int line)
{
    if (++m_emitted + m_entries->size() > SettingCountLimit) {
        *m_error = m_document.hasAliases ? yamlTooManyAliasSettings() : tooManySettings();
        return false;
    }
    m_work->flattenedSize += m_path.size() + value.size() + FlattenedEntryCharge;
    if (m_work->flattenedSize > FlattenedSizeLimit)
        return tooLarge();
    const auto known = m_index.constFind(m_path);
    if (known != m_index.cend()) {
        m_differences.remove(*known);
        m_settings[*known].value = value;
        m_settings[*known].isText = isText;
        m_settings[*known].line = line;
        return true;
    }
    m_index.insert(m_path, m_settings.size());
    m_settings.append({m_path, value, isText, line});
    return true;
}

// A map or list without items. Spring Boot 2.7 keeps it whole where its loader took it empty: a
// value of its own, no text. Spring Boot 3 flattens it as any other, an empty list to "" and an
// empty map (or a document that is an empty list) to nothing, which leaves any earlier value of
// the same name.
bool Flattener::empty(int node, bool map, bool keptWhole)
{
    const int line = m_document.node(node).line + 1;
    if (!keptWhole)
        return map || addSetting(QString(), true, line);
    const bool nothing = map || node == *m_document.root;
    std::optional<SettingEntry> boot3;
    if (!nothing)
        boot3 = SettingEntry{m_path, QString(), true, line};
    else if (const auto known = m_index.constFind(m_path); known != m_index.cend())
        boot3 = m_differences.contains(*known) ? m_differences.value(*known).boot3
                                               : std::optional(m_settings[*known]);
    if (!addSetting(QString(), false, line))
        return false;
    const qsizetype at = m_index.value(m_path);
    m_differences.insert(at,
                         {at, boot3,
                          nothing ? QStringLiteral("Spring Boot 3 读空的 %1 什么也不给")
                                        .arg(map ? QStringLiteral("{}") : QStringLiteral("[]"))
                                  : QStringLiteral("Spring Boot 3 把空列表 [] 读作空文本 \"\"")});
    return true;
}

bool Flattener::visit(int node, bool hasText, bool asMap, bool keptWhole)
{
    if (++m_work->expansion > AliasExpansionLimit) {
        *m_error = yamlAliasBomb();
        return false;
    }
    switch (m_objects.shape(node)) {
    case Shape::Scalar: {
        const YamlScalarType type = m_objects.type(node);
        const int line = m_document.node(node).line + 1;
        if (type == YamlScalarType::Null)
            return addSetting(QString(), false, line);
        return addSetting(m_document.scalar(node), type == YamlScalarType::Str, line);
    }
    case Shape::Map:
        if (m_objects.entries(node).empty())
            return empty(node, true, keptWhole);
        return push(node, hasText, asMap);
    case Shape::List:
        if (m_document.node(node).count == 0)
            return empty(node, false, keptWhole);
        return push(node, hasText, false);
    case Shape::Set:
    case Shape::Pairs:
        if (m_objects.entries(node).empty())
            return empty(node, false, keptWhole);
        return push(node, hasText, false);
    case Shape::None:
        break;
    }
    return true;
}

bool Flattener::push(int node, bool hasText, bool asMap)
{
    if (int(m_stack.size()) >= ExpandedNestingLimit) {
        *m_error = yamlTooDeep();
        return false;
    }
    Frame frame;
    frame.node = node;
    frame.pathLength = m_path.size();
    frame.hasText = hasText;
    frame.asMap = asMap;
    if (m_objects.shape(node) == Shape::List)
        frame.item = m_document.node(node).first;
    m_stack.push_back(std::move(frame));
    return m_objects.shape(node) != Shape::Map || mapEntries(&m_stack.back());
}

// The names a map's keys give. Spring's asMap writes each key as text (bracketed when it is not
// text) and keeps the later of two equal names in the first one's place; a map inside a list is
// not copied, and Spring takes its keys as they are, which must be Strings.
bool Flattener::mapEntries(Frame* frame)
{
    QHash<QString, qsizetype> names;
    for (const YamlTuple& tuple : m_objects.entries(frame->node)) {
        const YamlDocument::Node& key = m_document.node(tuple.key);
        const bool scalar = m_objects.shape(tuple.key) == Shape::Scalar;
        const YamlScalarType type = m_objects.type(tuple.key);
        if (scalar && type == YamlScalarType::Null)
            return refuse(key.line, QStringLiteral("键是空值（null），Spring Boot 读到它会出错"
                                                   "（NullPointerException）"));
        if (!frame->asMap) {
            if (!scalar || type != YamlScalarType::Str)
                return refuse(key.line,
                              QStringLiteral("列表里的映射的键 %1 不是文本，Spring Boot 读不了"
                                             "（ClassCastException）")
                                  .arg(scalar ? shortened(m_document.scalar(tuple.key))
                                              : QStringLiteral("（映射或列表）")));
            if (!tuple.plainKey)
                return refuse(key.line,
                              QStringLiteral("列表里的映射用 << 合并进来的键 %1，Spring Boot "
                                             "读不了（ClassCastException）；先在别处用一次"
                                             "那个映射（或把键直接写在列表项里）就能读")
                                  .arg(shortened(m_document.scalar(tuple.key))));
            frame->entries.push_back({m_document.scalar(tuple.key), tuple.value, tuple.emptyValue});
            continue;
        }
        const std::optional<QString> name = keyName(tuple.key);
        if (!name)
            return false;
        if (const auto known = names.constFind(*name); known != names.cend()) {
            frame->entries[std::size_t(*known)].value = tuple.value;
            frame->entries[std::size_t(*known)].empty = tuple.emptyValue;
        } else {
            names.insert(*name, qsizetype(frame->entries.size()));
            frame->entries.push_back({*name, tuple.value, tuple.emptyValue});
        }
    }
    return true;
}

std::optional<QString> Flattener::keyName(int key)
{
    if (m_objects.shape(key) == Shape::Scalar && m_objects.type(key) == YamlScalarType::Str)
        return m_document.scalar(key);
    QString text;
    if (!javaText(key, &text))
        return std::nullopt;
    return u'[' + text + u']';
}

// The key's Java object's toString(), written from a work list of its own: one loop, since each
// part's state (where in its list, whether a value is next) lives in that list.
bool Flattener::javaText(int node, QString* text)
{
    const YamlObjects::Extent extent = m_objects.extent(node);
    if (extent.depth > ExpandedNestingLimit) {
        *m_error = yamlTooDeep();
        return false;
    }
    m_work->expansion += extent.nodes;
    if (m_work->expansion > AliasExpansionLimit) {
        *m_error = yamlAliasBomb();
        return false;
    }
    struct Part
    {
        int node;
        qsizetype at = 0;
        int item = -1;
        bool value = false; // a map entry's value is next
    };
    std::vector<Part> parts{{node}};
    while (!parts.empty()) {
        if (text->size() > FlattenedSizeLimit)
            return tooLarge();
        if (m_work->stopped()) {
            *m_error = checkStopped();
            return false;
        }
        Part& part = parts.back();
        const int at = part.node;
        const Shape shape = m_objects.shape(at);
        if (shape == Shape::Scalar) {
            const YamlScalarType type = m_objects.type(at);
            *text += type == YamlScalarType::Str ? m_document.scalar(at)
                                                 : javaScalarText(type, m_document.scalar(at));
            parts.pop_back();
            continue;
        }
        if (shape == Shape::List) {
            if (part.at == 0 && part.item < 0 && m_document.node(at).first >= 0) {
                *text += u'[';
                part.item = m_document.node(at).first;
            } else if (part.at == 0 && part.item < 0) {
                *text += QStringLiteral("[]");
                parts.pop_back();
                continue;
            }
            if (part.item < 0) {
                *text += u']';
                parts.pop_back();
                continue;
            }
            if (part.at++ > 0)
                *text += QStringLiteral(", ");
            const int item = m_document.item(part.item).node;
            part.item = m_document.item(part.item).next;
            parts.push_back({item});
            continue;
        }
        const std::vector<YamlTuple>& entries = m_objects.entries(at);
        const bool map = shape == Shape::Map;
        if (part.at == 0 && !part.value)
            *text += map ? u'{' : u'[';
        if (part.at >= qsizetype(entries.size())) {
            *text += map ? u'}' : u']';
            parts.pop_back();
            continue;
        }
        const YamlTuple& entry = entries[std::size_t(part.at)];
        if (shape == Shape::Pairs) {
            *text += (part.at++ > 0 ? QStringLiteral(", ") : QString()) +
                     QStringLiteral("[Ljava.lang.Object;@");
            continue;
        }
        if (!part.value) {
            if (part.at > 0)
                *text += QStringLiteral(", ");
            part.value = map;
            if (!map)
                ++part.at;
            parts.push_back({entry.key});
            continue;
        }
        *text += u'=';
        part.value = false;
        ++part.at;
        parts.push_back({entry.value});
    }
    return true;
}

// The next step of the frame on top: its next entry or item visited, or the frame done.
bool Flattener::next()
{
    Frame& frame = m_stack.back();
    m_path.truncate(frame.pathLength);
    const Shape shape = m_objects.shape(frame.node);
    QString name;
    int value = -1;
    bool keptWhole = false;
    bool childHasText = true;
    if (shape == Shape::Map) {
        if (frame.at >= qsizetype(frame.entries.size())) {
            m_stack.pop_back();
            return true;
        }
        const Entry& entry = frame.entries[std::size_t(frame.at++)];
        name = entry.name;
        value = entry.value;
        keptWhole = entry.empty;
        childHasText = frame.hasText || hasText(name);
    } else {
        name = QStringLiteral("[%1]").arg(frame.at);
        if (shape == Shape::List) {
            if (frame.item < 0) {
                m_stack.pop_back();
                return true;
            }
            value = m_document.item(frame.item).node;
            keptWhole = m_objects.emptyItem(frame.item);
            frame.item = m_document.item(frame.item).next;
        } else {
            const std::vector<YamlTuple>& entries = m_objects.entries(frame.node);
            if (frame.at >= qsizetype(entries.size())) {
                m_stack.pop_back();
                return true;
            }
            value = entries[std::size_t(frame.at)].key;
            keptWhole = m_document.node(value).kind != YamlDocument::Kind::Scalar &&
                        m_document.node(value).count == 0;
        }
        ++frame.at;
    }
    // buildFlattenedMap: a name after a name with text is joined with '.', or directly when
    // it starts with '['.
    if (frame.hasText && !name.startsWith(u'['))
        m_path += u'.';
    else if (!frame.hasText)
        m_path.clear();
    m_path += name;
    if (m_path.size() > FlattenedSizeLimit)
        return tooLarge();
    if (shape == Shape::Pairs)
        return addSetting(QString(), false,
                          m_document.node(value).line + 1); // an Object[], which is text to nobody
    return visit(value, childHasText, frame.asMap && shape == Shape::Map, keptWhole);
}

bool Flattener::run()
{
    if (!m_document.root)
        return true;
    const int root = *m_document.root;
    // What the aliases expand to is known before any of it is written: a text past a bound is
    // told so at once, whatever part of it would reach a bound first.
    const YamlObjects::Extent extent = m_objects.extent(root);
    if (extent.depth > ExpandedNestingLimit) {
        *m_error = yamlTooDeep();
        return false;
    }
    if (m_work->expansion + extent.nodes > AliasExpansionLimit) {
        *m_error = yamlAliasBomb();
        return false;
    }
    const Shape shape = m_objects.shape(root);
    bool ok = true;
    if (shape == Shape::Scalar &&
        (m_objects.type(root) == YamlScalarType::Null ||
         (m_objects.type(root) == YamlScalarType::Str && m_document.node(root).size == 0))) {
        // A null or empty document: Spring Boot skips it.
    } else if (shape == Shape::Map && !m_objects.entries(root).empty()) {
        ok = push(root, false, true);
    } else if (shape == Shape::Map && !m_objects.emptyRoot()) {
        // A map whose merges gave it nothing.
    } else {
        m_path = QStringLiteral("document");
        ok = visit(root, true, false, m_objects.emptyRoot());
    }
    while (ok && !m_stack.empty()) {
        if (m_work->stopped()) {
            *m_error = checkStopped();
            return false;
        }
        ok = next();
    }
    if (!ok)
        return false;
    if (m_bootDifferences) {
        QList<qsizetype> places = m_differences.keys();
        std::sort(places.begin(), places.end());
        for (const qsizetype place : places) {
            YamlBootDifference difference = m_differences.value(place);
            difference.entry += m_entries->size();
            m_bootDifferences->append(difference);
        }
    }
    m_entries->append(m_settings);
    return true;
}

} // namespace

bool flattenYamlDocument(const YamlDocument& document, YamlObjects& objects, YamlReadWork* work,
                         SettingEntries* entries, YamlBootDifferences* differences, QString* error)
{
    return Flattener(document, objects, work, entries, differences, error).run();
}
