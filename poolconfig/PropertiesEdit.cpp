#include "PropertiesEdit.h"

#include "JavaProperties.h"
#include "ReadLimits.h"

#include <QSet>

#include <vector>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\f';
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// One logical line and where it is in the text.
struct PropertiesLine
{
    qsizetype lineStart = 0;  // the first natural line's start, blanks included
    qsizetype valueStart = 0; // where the reader starts the value
    qsizetype end = 0;        // the last natural line's end, before its line end
    qsizetype next = 0;       // after that line end
    int line = 0;             // 1-based, of the first natural line
    bool separated = false;   // a separator after the key: a key alone has none
    QString key;
    QString value;
};

// The key ends at the first unescaped '=', ':' or blank; then blanks, one '=' or ':' if none
// ended the key, and blanks again (Properties.load).
// *separated: a separator ends the key; without one the key runs to the line's end.
qsizetype valueStartIn(QStringView line, bool* separated)
{
    qsizetype at = 0;
    bool escaped = false;
    bool separatorSeen = false;
    *separated = false;
    for (; at < line.size(); ++at) {
        const QChar c = line[at];
        if (!escaped && (c == u'=' || c == u':')) {
            separatorSeen = true;
            *separated = true;
            ++at;
            break;
        }
        if (!escaped && isBlank(c)) {
            *separated = true;
            ++at;
            break;
        }
        escaped = c == u'\\' && !escaped;
    }
    while (at < line.size()) {
        const QChar c = line[at];
        if (!isBlank(c)) {
            if (separatorSeen || (c != u'=' && c != u':'))
                break;
            separatorSeen = true;
        }
        ++at;
    }
    return at;
}

class PropertiesEditor : public SettingsEditor
{
public:
    PropertiesEditor(QString text, std::vector<PropertiesLine> lines)
        : m_text(std::move(text)), m_lines(std::move(lines))
    {
    }

    std::optional<QString> value(const SettingPath& path) const override
    {
        const PropertiesLine* found = nullptr;
        for (const PropertiesLine& line : m_lines) {
            if (matches(line.key, path, false))
                found = &line;
        }
        return found ? std::optional(found->value) : std::nullopt;
    }

    QList<ConfigDataSource> children(const SettingPath& path) const override
    {
        QList<ConfigDataSource> names;
        QSet<QString> seen; // a map of many keys stays linear
        for (const PropertiesLine& line : m_lines) {
            const QStringList elements = line.key.split(QLatin1Char('.'));
            if (elements.size() <= path.size() || !matches(line.key, path, true))
                continue;
            const QString name = elements[path.size()];
            if (!seen.contains(name)) {
                seen.insert(name);
                names.append({name, line.line});
            }
        }
        return names;
    }

    bool set(const SettingPath& path, const QString& value, SettingValueKind,
             const SettingPath& dataSource) override
    {
        const PropertiesLine* found = nullptr;
        for (const PropertiesLine& line : m_lines) {
            if (matches(line.key, path, false))
                found = &line;
        }
        const QString written = javaPropertiesValue(value);
        if (found) {
            // A key alone on its line gets a separator, or the value would lengthen the key.
            m_replacements.append({found->valueStart, found->end,
                                   found->separated ? written : QLatin1Char('=') + written});
            return true;
        }
        // After the data source's last line, else at the end of the text.
        qsizetype at = -1;
        for (const PropertiesLine& line : m_lines) {
            if (matches(line.key, dataSource, true))
                at = line.next;
        }
        const QString lineEnd = lineEndOf(m_text);
        QString added = path.join(QLatin1Char('.')) + QLatin1Char('=') + written + lineEnd;
        if (at < 0)
            at = m_text.size();
        // A last line ending in a backslash continues into whatever follows it, with its line
        // end or without: a blank line then ends it, as the text's end did.
        qsizetype contentEnd = at;
        if (at == m_text.size() && contentEnd > 0 && m_text[contentEnd - 1] == u'\n')
            --contentEnd;
        if (at == m_text.size() && contentEnd > 0 && m_text[contentEnd - 1] == u'\r')
            --contentEnd;
        qsizetype backslashes = 0;
        while (at == m_text.size() && backslashes < contentEnd &&
               m_text[contentEnd - 1 - backslashes] == u'\\')
            ++backslashes;
        if (backslashes % 2 == 1)
            added.prepend(lineEnd);
        if (at > 0 && !isLineEnd(m_text[at - 1]))
            added.prepend(lineEnd);
        m_additions.append({at, at, added});
        return true;
    }

    bool remove(const SettingPath& path) override
    {
        for (const PropertiesLine& line : m_lines) {
            if (matches(line.key, path, false))
                m_replacements.append({line.lineStart, line.next, QString()});
        }
        return true;
    }

    // Values rewritten before lines added at the same place: an empty last value at the
    // text's end stays on its line.
    TextReplacements replacements() override { return m_replacements + m_additions; }

private:
    // The key names the path, or (prefix) a setting below it.
    static bool matches(const QString& key, const SettingPath& written, bool prefix)
    {
        // An element may hold dots (config.decrypt in a map of connection properties).
        const QStringList path =
            written.isEmpty() ? written : written.join(QLatin1Char('.')).split(QLatin1Char('.'));
        const QStringList elements = key.split(QLatin1Char('.'));
        if (prefix ? elements.size() <= path.size() : elements.size() != path.size())
            return false;
        for (qsizetype i = 0; i < path.size(); ++i) {
            if (!sameElement(elements[i], path[i]))
                return false;
        }
        return true;
    }

    QString m_text;
    std::vector<PropertiesLine> m_lines;
    TextReplacements m_replacements;
    TextReplacements m_additions;
};

} // namespace

// Kept as one pass: the logical lines are cut as Java's LineReader cuts them, with the reader's
// position shared by the small steps inside.
std::unique_ptr<SettingsEditor> propertiesEditor(const QString& text, QString* error,
                                                 const CheckStop* stop)
{
    std::vector<PropertiesLine> lines;
    qsizetype at = 0;
    int lineNumber = 1;
    // Consumes a natural line and its end, as Java's LineReader does ("\r\n" is one end).
    const auto naturalLine = [&text, &at, &lineNumber](qsizetype* end) {
        const qsizetype start = at;
        while (at < text.size() && !isLineEnd(text[at]))
            ++at;
        *end = at;
        if (at < text.size()) {
            at += text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
            ++lineNumber;
        }
        return QStringView(text).mid(start, *end - start);
    };
    const auto skipBlanks = [&text, &at] {
        while (at < text.size() && isBlank(text[at]))
            ++at;
    };
    while (at < text.size()) {
        if (stopRequested(stop)) {
            *error = checkStopped();
            return nullptr;
        }
        PropertiesLine entry;
        entry.lineStart = at;
        entry.line = lineNumber;
        skipBlanks();
        const qsizetype contentStart = at;
        qsizetype end = 0;
        QStringView natural = naturalLine(&end);
        if (natural.isEmpty() || natural.front() == u'#' || natural.front() == u'!')
            continue;
        // The logical line, and where each of its characters is in the text.
        QString logical;
        std::vector<qsizetype> offsets;
        qsizetype naturalStart = contentStart;
        while (true) {
            qsizetype backslashes = 0;
            while (backslashes < natural.size() &&
                   natural[natural.size() - 1 - backslashes] == u'\\')
                ++backslashes;
            const bool continued = backslashes % 2 == 1;
            if (continued)
                natural.chop(1);
            for (qsizetype i = 0; i < natural.size(); ++i)
                offsets.push_back(naturalStart + i);
            logical += natural;
            if (!continued || at >= text.size())
                break;
            skipBlanks();
            naturalStart = at;
            natural = naturalLine(&end);
        }
        offsets.push_back(end);
        entry.end = end;
        entry.next = at;
        entry.valueStart = offsets[std::size_t(valueStartIn(logical, &entry.separated))];
        const std::optional<PropertyEntries> read = loadJavaProperties(logical);
        if (!read) {
            *error = QStringLiteral("读不懂这份配置：第 %1 行含有格式错误的 \\uXXXX 转义，"
                                    "Java 无法读取")
                         .arg(entry.line);
            return nullptr;
        }
        if (read->isEmpty())
            continue;
        entry.key = read->front().first;
        entry.value = read->front().second;
        if (qsizetype(lines.size()) >= SettingCountLimit) {
            *error = tooManySettings();
            return nullptr;
        }
        lines.push_back(std::move(entry));
    }
    return std::make_unique<PropertiesEditor>(text, std::move(lines));
}
