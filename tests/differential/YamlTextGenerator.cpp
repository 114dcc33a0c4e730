/*
 * Makes pseudo-random YAML texts that can be made again from their seed and index. The two numbers
 * are mixed into the seed of one random stream, and every choice draws from it, so adding,
 * dropping or reordering a draw or a table entry changes the texts. Nodes are built recursively as
 * fragments, an inline part and the lines below it, which the parent indents or joins into flow
 * form. The anchors named so far in a document are shared state: aliases and merges pick from
 * them, and so refer backwards.
 */
#include "YamlTextGenerator.h"

#include <QList>

#include <array>
#include <random>
#include <string_view>

namespace {

// Plain scalars of every type YAML 1.1 resolves, and some that look like one and are not.
constexpr std::array plainScalars = {
    // integers
    "0", "12", "-3", "+7", "0x1F", "017", "0b101", "1_000", "190:20:30", "09", "2147483648",
    "12345678901234567890", "0o17",
    // floats
    "1.5", ".5", "1e3", "1.5e+3", ".inf", "-.Inf", ".NaN", "1_0.5", "1.",
    // Booleans
    "true", "True", "TRUE", "false", "yes", "Yes", "no", "NO", "on", "On", "off", "OFF", "y", "n",
    "Y",
    // nulls
    "~", "null", "Null", "NULL",
    // dates
    "2001-12-14", "2001-12-14t21:59:43.10-05:00", "2001-12-14 21:59:43.10 -5",
    // words
    "abc", "hello world", "x.y", "a-b", "secret", "config.decrypt=true;config.decrypt.key=k",
    "\xe4\xb8\xad\xe6\x96\x87", "a#b", "1.2.3", "0x", "-", "nUll", "tRue"};

// Double-quoted scalars' contents, escapes among them.
constexpr std::array doubleQuoted = {"",
                                     "x",
                                     "true",
                                     "12",
                                     "~",
                                     "a\\nb",
                                     "\\t",
                                     "\\\"q\\\"",
                                     "\\\\",
                                     "\\x41",
                                     "\\u00e9",
                                     "\\U0001F600",
                                     "\\N\\_\\L\\P",
                                     "\\e\\0\\a",
                                     "tab\there",
                                     "[config.decrypt]"};

// A doubled quote stands for one quote here, and "\\n" stays a backslash and an n, as single
// quotes know no escapes.
constexpr std::array singleQuoted = {"", "x", "it''s", "true", "1", "\\n", "a: b", "[b]"};

// Forms the two scanners are known to read differently, now and then.
constexpr std::array scannerOddities = {
    "\"\\/\"", "\"\\\ty\"", "\"\\ud83d\\ude00\"", "x\xef\xbb\xbfy", "\"x\xef\xbb\xbfy\"",
    "<<",      "="};

// Map keys, each with the identity SnakeYAML gives it: two keys of one identity in a map are
// a key given twice. A few names, so that keys meet again, and keys that are no strings.
struct Key
{
    // Written into the YAML as it stands, quotes and tag included.
    const char* text;
    // Only compared, never written: 1, 0x1 and 01 share "1", while the quoted "1" is a string and
    // has "s1".
    const char* identity;
};
constexpr std::array keyNames = {Key{"a", "a"},
                                 Key{"b", "b"},
                                 Key{"c", "c"},
                                 Key{"url", "url"},
                                 Key{"password", "password"},
                                 Key{"config.decrypt", "cd"},
                                 Key{"x.y", "x.y"},
                                 Key{"druid", "druid"},
                                 Key{"connect-properties", "cp"},
                                 Key{"\"a\"", "a"},
                                 Key{"'b'", "b"}};
// In YAML 1.1 yes and on resolve to the same Boolean as true, hence the shared identity; the
// quoted 'on' stays a string.
constexpr std::array oddKeys = {
    Key{"1", "1"},         Key{"0x1", "1"},        Key{"01", "1"},
    Key{"true", "true"},   Key{"yes", "true"},     Key{"on", "true"},
    Key{"1.0", "1.0"},     Key{".5", ".5"},        Key{"2001-12-14", "2001-12-14"},
    Key{"~", "null"},      Key{"null", "null"},    Key{"\"1\"", "s1"},
    Key{"!!str 1", "s1"},  Key{"'on'", "son"},     Key{"\"[k.x]\"", "[k.x]"},
    Key{"\"[k]\"", "[k]"}, Key{"\"\"", "empty"},   Key{"\" \"", "blank"},
    Key{"[a]", "[a]"},     Key{"{a: 1}", "{a: 1}"}};

// Each ends in a blank, so that a tag can be put straight before a value.
constexpr std::array tags = {"!!str ", "!!int ",    "!!bool ",      "!!float ", "!!null ", "! ",
                             "!foo ",  "!!binary ", "!!timestamp ", "!!map ",   "!!seq "};

// One emitted node: what follows "key: " or "- " on its line, and the lines below it, each
// to be indented under its parent.
struct Emitted
{
    // Empty for a block collection without an anchor, and for an empty scalar with neither anchor
    // nor tag.
    QByteArray inlinePart;
    QList<QByteArray> lines;
    // Tells a block map or list from a block scalar, which has lines below it too but keeps its
    // header in inlinePart.
    bool blockCollection = false;
    int weight = 1; // nodes it expands to, aliases expanded
};

// A node that a later alias may name, recorded once its content is settled.
struct Anchor
{
    QByteArray name;
    // A merge key takes maps, so only anchors with this set are offered to "<<".
    bool map = false;
    int weight = 1; // nodes it expands to
};

class Generator
{
public:
    explicit Generator(std::uint64_t seed) : m_random(seed) {}

    QByteArray text()
    {
        QByteArray text;
        if (chance(3))
            text += "\xef\xbb\xbf";
        // One document, or two or three in 12 of 100 texts.
        const int documents = chance(12) ? 2 + below(2) : 1;
        for (int i = 0; i < documents; ++i) {
            // The marker is required between documents and optional before the first.
            if (i > 0 || chance(10))
                text += "---\n";
            // An alias cannot reach into an earlier document, so each one starts without anchors.
            m_anchors.clear();
            text += document();
        }
        // Done last, over the whole text, so that the line endings are never mixed.
        if (chance(5))
            text.replace("\n", "\r\n");
        return text;
    }

private:
    // below(100) gives 0 to 99, so chance(3) holds for 0, 1 and 2.
    bool chance(int percent) { return below(100) < percent; }
    // n must be above zero; callers check that a list has entries before they pick from it.
    int below(int n) { return int(m_random() % std::uint64_t(n)); }
    template <typename T, std::size_t N> T pick(const std::array<T, N>& items)
    {
        return items[std::size_t(below(int(N)))];
    }

    QByteArray document()
    {
        // 85 in 100 roots are maps, 7 are lists and 8 are scalars.
        const int kind = below(100);
        Emitted root;
        if (kind < 85)
            root = map(0, chance(10));
        else if (kind < 92)
            root = list(0, chance(20));
        else
            root = scalar(false);
        QByteArray text;
        // A block root without an anchor has nothing to put before its lines and gets no blank
        // line; an empty scalar still gets its line break.
        if (!root.inlinePart.isEmpty() || !root.blockCollection)
            text += root.inlinePart + '\n';
        for (const QByteArray& line : root.lines)
            text += line + '\n';
        return text;
    }

    // A key none of the map's keys so far is equal to, mostly.
    QByteArray key(QList<QByteArray>* identities)
    {
        // The loop can always end: a map draws at most five keys, and keyNames alone has nine
        // identities. A repeated identity is let through 3 times in 100, which gives the text a
        // duplicate key.
        for (;;) {
            const Key key = chance(12) ? pick(oddKeys) : pick(keyNames);
            if (!identities->contains(key.identity) || chance(3)) {
                identities->append(key.identity);
                return key.text;
            }
        }
    }

    // A node at this depth: below depth 4, scalars and aliases only.
    Emitted node(int depth, bool flow)
    {
        // One roll decides: under 8 an alias, 8 to 29 a map, 30 to 41 a list, the rest a scalar.
        // With no anchor yet, a roll under 8 falls through to a map. Flow is passed down, because
        // a block collection cannot stand inside a flow one.
        const int roll = below(100);
        if (roll < 8 && !m_anchors.isEmpty())
            return alias();
        if (depth < 4 && roll < 30)
            return map(depth + 1, flow || chance(20));
        if (depth < 4 && roll < 42)
            return list(depth + 1, flow || chance(25));
        return scalar(flow);
    }

    Emitted alias()
    {
        const Anchor& anchor = m_anchors[below(int(m_anchors.size()))];
        // Carries the weight of the node it names, so that nested aliases add up in the maps and
        // lists around them.
        return {"*" + anchor.name, {}, false, anchor.weight};
    }

    // Gives "&a3 " with its trailing blank, or nothing. Call it once the node's children are
    // built: the weight is known then, and no child can alias the node around it, so no cycle
    // arises.
    QByteArray anchor(bool map, int weight)
    {
        // Heavy anchors are not named again, so that no text expands past a few thousand
        // nodes: a bomb proves nothing here.
        if (!chance(15) || weight > 400)
            return {};
        const QByteArray name = "a" + QByteArray::number(m_next++);
        m_anchors.append({name, map, weight});
        return "&" + name + " ";
    }

    Emitted scalar(bool flow)
    {
        Emitted emitted;
        QByteArray tag = chance(3) ? QByteArray(pick(tags)) : QByteArray();
        // Of 100 rolls, 1 is an oddity, 59 are plain, 20 double-quoted, 10 single-quoted, 5 empty
        // and 5 block scalars; inside a flow collection those last 5 are empty as well.
        const int style = below(100);
        QByteArray value;
        if (style < 1) {
            value = pick(scannerOddities);
        } else if (style < 60) {
            value = pick(plainScalars);
            // In a flow collection or before a comment, some plain forms would not stay one.
            if (flow && (value.contains('#') || value == "-" || value.contains(": ")))
                value = "x";
            // A bare dash would be read as the start of a list item, so outside flow it is quoted.
            if (value.isEmpty() || (value == "-" && !flow))
                value = "'-'";
        } else if (style < 80) {
            value = "\"" + QByteArray(pick(doubleQuoted)) + "\"";
        } else if (style < 90) {
            value = "'" + QByteArray(pick(singleQuoted)) + "'";
        } else if (style < 95 || flow) {
            value = QByteArray(); // an empty value: null
            tag.clear();
        } else {
            constexpr std::array headers = {"|", ">", "|-", ">+", "|2"};
            value = pick(headers);
            // The lines bring two blanks of their own, and the parent adds two more. Under a
            // top-level key "first" thus stands four blanks in, and the header "|2" keeps two of
            // them as content.
            emitted.lines = {"  first", "   more", "", "  last"};
        }
        emitted.inlinePart = anchor(false, 1) + tag + value;
        // Without a value the anchor's blank is left at the end: "&a3 " becomes "&a3".
        if (emitted.inlinePart.endsWith(' '))
            emitted.inlinePart.chop(1);
        return emitted;
    }

    Emitted map(int depth, bool flow)
    {
        // Up to four entries, and one more at the root, so that a root map is never empty.
        const int entries = below(5) + (depth == 0 ? 1 : 0);
        QList<QByteArray> keys, identities;
        QList<Emitted> values;
        int weight = 1;
        // A merge, of anchored maps or of one written in place.
        if (chance(15)) {
            // These point into m_anchors and hold just until node() below appends to it, so they
            // must not be used after this block.
            QList<const Anchor*> maps;
            for (const Anchor& anchor : m_anchors)
                if (anchor.map)
                    maps.append(&anchor);
            keys.append("<<");
            if (!maps.isEmpty() && chance(70)) {
                const Anchor* first = maps[below(int(maps.size()))];
                const Anchor* second = maps[below(int(maps.size()))];
                // Gives "<<: *a1" or "<<: [*a1, *a4]"; both picks may be the same anchor.
                values.append({chance(50) ? "*" + first->name
                                          : "[*" + first->name + ", *" + second->name + "]",
                               {},
                               false});
                // Both are counted even when just the first is written, so the weight errs on the
                // high side.
                weight += first->weight + second->weight;
            } else {
                values.append({"{" + QByteArray(pick(keyNames).text) + ": 1, " +
                                   pick(keyNames).text + ": " + pick(plainScalars) + "}",
                               {},
                               false});
            }
        }
        for (int i = 0; i < entries; ++i) {
            keys.append(key(&identities));
            values.append(node(depth, flow));
            // One for the key, plus its value: a map of two plain scalars weighs 1 + 2 + 2 = 5.
            weight += 1 + values.last().weight;
        }

        Emitted emitted;
        emitted.weight = weight;
        const QByteArray anchor = this->anchor(true, weight);
        const QByteArray separator = chance(1) ? ":\t" : ": ";
        // An empty map has no block form and is written as "{}" even in block context.
        if (flow || keys.isEmpty()) {
            QByteArray text = "{";
            for (qsizetype i = 0; i < keys.size(); ++i) {
                if (i > 0)
                    text += ", ";
                text += keys[i] + separator + flowForm(values[i]);
            }
            emitted.inlinePart = anchor + text + "}";
            return emitted;
        }
        // Trimmed because the entries start on the next line, with nothing after the anchor on
        // this one.
        emitted.inlinePart = anchor.trimmed();
        emitted.blockCollection = true;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const Emitted& value = values[i];
            // A quoted "[k]" starts with its quote and does not count; [a] and {a: 1} do.
            const bool complexKey = keys[i].startsWith('[') || keys[i].startsWith('{');
            const QByteArray lead =
                complexKey && chance(50) ? "? " + keys[i] + "\n:" : keys[i] + ':';
            // The lead already ends in a colon, so mid(1) adds just the separator's blank or tab.
            if (value.inlinePart.isEmpty())
                emitted.lines.append(lead);
            else
                emitted.lines.append(lead + separator.mid(1) + value.inlinePart);
            for (const QByteArray& line : value.lines)
                emitted.lines.append(line.isEmpty() ? line : "  " + line);
        }
        // "? key\n: value" put two lines in one.
        QList<QByteArray> lines;
        // Split so that a parent indents both halves; otherwise the ": value" line would stay at
        // the wrong column.
        for (const QByteArray& line : emitted.lines)
            lines.append(line.split('\n'));
        emitted.lines = lines;
        return emitted;
    }

    Emitted list(int depth, bool flow)
    {
        const int items = below(4) + (depth == 0 ? 1 : 0);
        QList<Emitted> values;
        int weight = 1;
        for (int i = 0; i < items; ++i) {
            values.append(node(depth, flow));
            weight += values.last().weight;
        }
        Emitted emitted;
        emitted.weight = weight;
        const QByteArray anchor = this->anchor(false, weight);
        if (flow || values.isEmpty()) {
            QByteArray text = "[";
            for (qsizetype i = 0; i < values.size(); ++i)
                text += (i > 0 ? ", " : "") + flowForm(values[i]);
            emitted.inlinePart = anchor + text + "]";
            return emitted;
        }
        emitted.inlinePart = anchor.trimmed();
        emitted.blockCollection = true;
        for (const Emitted& value : values) {
            // Holds for a block collection without an anchor. A map of a and b becomes "- a: 1"
            // with "  b: 2" below it, the two blanks matching the width of the dash and its blank.
            if (value.inlinePart.isEmpty() && value.blockCollection && !value.lines.isEmpty()) {
                // The compact form: the item's first line beside its dash.
                emitted.lines.append("- " + value.lines.first());
                for (qsizetype i = 1; i < value.lines.size(); ++i)
                    emitted.lines.append(value.lines[i].isEmpty() ? value.lines[i]
                                                                  : "  " + value.lines[i]);
                continue;
            }
            // An item with nothing on its line is a bare dash, which reads as null.
            emitted.lines.append(value.inlinePart.isEmpty() ? QByteArray("-")
                                                            : "- " + value.inlinePart);
            for (const QByteArray& line : value.lines)
                emitted.lines.append(line.isEmpty() ? line : "  " + line);
        }
        return emitted;
    }

    // A node as it may stand inside a flow collection.
    static QByteArray flowForm(const Emitted& value)
    {
        if (!value.lines.isEmpty() && !value.blockCollection)
            return "\"block\""; // a block scalar has no flow form
        return value.inlinePart;
    }

    std::mt19937_64 m_random;
    QList<Anchor> m_anchors;
    // Not reset between documents, so a name occurs once in the whole text.
    int m_next = 0;
};

} // namespace

QByteArray generatedYamlText(std::uint64_t seed, std::uint64_t index)
{
    // seed_seq works on 32-bit values, so both numbers go in as halves and no bits are lost. Any
    // index can be made again without the ones before it.
    std::seed_seq sequence{std::uint32_t(seed), std::uint32_t(seed >> 32), std::uint32_t(index),
                           std::uint32_t(index >> 32)};
    std::mt19937_64 mixer(sequence);
    return Generator(mixer()).text();
}
