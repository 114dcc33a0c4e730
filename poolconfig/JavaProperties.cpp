#include "JavaProperties.h"

#include "ReadLimits.h"

namespace {

// Java's blanks here: space, tab and form feed; lines end at '\n', '\r' or both.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\f';
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Logical lines as Java's LineReader makes them: leading blanks of every natural line dropped,
// blank and comment lines skipped, an odd number of trailing backslashes joining the next line.
// A comment sign counts only at the start of a logical line, not of a continuation.
class LineReader
{
public:
    explicit LineReader(QStringView text) : m_text(text) {}

    std::optional<QString> next()
    {
        while (m_at < m_text.size()) {
            skipBlanks();
            m_logicalStart = m_line;
            QStringView line = naturalLine();
            if (line.isEmpty() || line.front() == u'#' || line.front() == u'!')
                continue;
            QString logical;
            while (true) {
                qsizetype backslashes = 0;
                while (backslashes < line.size() && line[line.size() - 1 - backslashes] == u'\\')
                    ++backslashes;
                const bool continued = backslashes % 2 == 1;
                if (continued)
                    line.chop(1);
                logical += line;
                if (!continued || m_at >= m_text.size())
                    return logical;
                skipBlanks();
                line = naturalLine();
            }
        }
        return std::nullopt;
    }

    // The 1-based line the last logical line started on.
    int logicalStart() const { return m_logicalStart; }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size() && isBlank(m_text[m_at]))
            ++m_at;
    }

    // Up to the line end, which is consumed: "\r\n" counts as one.
    QStringView naturalLine()
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && !isLineEnd(m_text[m_at]))
            ++m_at;
        const QStringView line = m_text.mid(start, m_at - start);
        if (m_at < m_text.size()) {
            const bool crlf =
                m_text[m_at] == u'\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == u'\n';
            m_at += crlf ? 2 : 1;
            ++m_line;
        }
        return line;
    }

    QStringView m_text;
    qsizetype m_at = 0;
    int m_line = 1;
    int m_logicalStart = 1;
};

std::optional<char16_t> hexUnit(QStringView digits)
{
    if (digits.size() != 4)
        return std::nullopt;
    char16_t unit = 0;
    for (const QChar c : digits) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0 || c.unicode() > 0x7f)
            return std::nullopt;
        unit = char16_t(unit * 16 + digit);
    }
    return unit;
}

// Java's loadConvert: \t \n \r \f, \uXXXX, and any other escaped character for itself.
std::optional<QString> unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const QChar c = text[++i];
        switch (c.unicode()) {
        case u't':
            out += u'\t';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'f':
            out += u'\f';
            break;
        case u'u': {
            const std::optional<char16_t> unit = hexUnit(text.mid(i + 1, 4));
            if (!unit)
                return std::nullopt; // Java throws "Malformed \uxxxx encoding."
            out += QChar(*unit);
            i += 4;
            break;
        }
        default:
            out += c;
        }
    }
    return out;
}

// The key ends at the first unescaped '=', ':' or blank; then blanks, at most one '=' or ':'
// if none ended the key, and blanks again come before the value.
std::optional<std::pair<QString, QString>> splitEntry(const QString& line)
{
    qsizetype keyEnd = 0;
    qsizetype valueStart = line.size();
    bool separatorSeen = false;
    bool escaped = false;
    for (; keyEnd < line.size(); ++keyEnd) {
        const QChar c = line[keyEnd];
        if (!escaped && (c == u'=' || c == u':')) {
            separatorSeen = true;
            valueStart = keyEnd + 1;
            break;
        }
        if (!escaped && isBlank(c)) {
            valueStart = keyEnd + 1;
            break;
        }
        escaped = c == u'\\' && !escaped;
    }
    while (valueStart < line.size()) {
        const QChar c = line[valueStart];
        if (!isBlank(c)) {
            if (separatorSeen || (c != u'=' && c != u':'))
                break;
            separatorSeen = true;
        }
        ++valueStart;
    }
    std::optional<QString> key = unescape(QStringView(line).left(keyEnd));
    std::optional<QString> value = unescape(QStringView(line).mid(valueStart));
    if (!key || !value)
        return std::nullopt;
    return std::pair{*key, *value};
}

} // namespace

std::optional<PropertyEntries> loadJavaProperties(QStringView text, bool* tooMany,
                                                  const CheckStop* stop, QList<int>* lines)
{
    PropertyEntries entries;
    LineReader reader(text);
    while (const std::optional<QString> line = reader.next()) {
        if (stopRequested(stop))
            return std::nullopt;
        if (tooMany && entries.size() >= SettingCountLimit) {
            *tooMany = true;
            return std::nullopt;
        }
        std::optional<std::pair<QString, QString>> entry = splitEntry(*line);
        if (!entry)
            return std::nullopt;
        entries.append(*entry);
        if (lines)
            lines->append(reader.logicalStart());
    }
    return entries;
}

QString javaPropertiesValue(const QString& value)
{
    QString escaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t unit = value[i].unicode();
        switch (unit) {
        case u'\\':
            escaped += QLatin1String("\\\\");
            continue;
        case u'\t':
            escaped += QLatin1String("\\t");
            continue;
        case u'\n':
            escaped += QLatin1String("\\n");
            continue;
        case u'\r':
            escaped += QLatin1String("\\r");
            continue;
        case u'\f':
            escaped += QLatin1String("\\f");
            continue;
        }
        // Readers skip blanks before a value; a leading separator or comment sign is kept as
        // text by both readers, but escaped it cannot be taken for syntax by any.
        if (i == 0 && QLatin1String(" =:#!").contains(QChar(unit))) {
            escaped += QLatin1Char('\\');
            escaped += QChar(unit);
        } else if (unit < 0x20 || unit > 0x7e) {
            escaped += QLatin1String("\\u") +
                       QString::number(unit, 16).toUpper().rightJustified(4, QLatin1Char('0'));
        } else {
            escaped += QChar(unit);
        }
    }
    return escaped;
}
