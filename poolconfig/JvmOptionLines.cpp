#include "JvmOptionLines.h"

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// What may stand right before an option: the line's start, a blank, a quote or '='.
bool opensOption(QStringView line, qsizetype at)
{
    if (at == 0)
        return true;
    const QChar before = line[at - 1];
    return before.isSpace() || isQuote(before) || before == u'=';
}

// The option's value, from just after its '='.
QString optionValue(QStringView line, qsizetype start)
{
    if (start < line.size() && isQuote(line[start])) {
        const qsizetype close = line.indexOf(line[start], start + 1);
        const qsizetype end = close < 0 ? line.size() : close;
        return line.mid(start + 1, end - start - 1).toString();
    }
    qsizetype end = start;
    while (end < line.size() && !line[end].isSpace() && !isQuote(line[end]))
        ++end;
    return line.mid(start, end - start).toString();
}

// Reads the options of one line into *properties; true when it holds one.
bool readOptions(QStringView line, PoolSystemProperties* properties)
{
    static const QLatin1String prefix("-Ddruid.config.");
    const QStringView content = line.trimmed();
    if (content.startsWith(u'#'))
        return false;
    struct Option
    {
        QLatin1String rest; // after the prefix, '=' included
        std::optional<QString> PoolSystemProperties::*property;
    };
    // The key's option first: -Ddruid.config.decrypt= does not match it, nor it that one.
    static const Option options[] = {
        {QLatin1String("file="), &PoolSystemProperties::configFile},
        {QLatin1String("decrypt.key="), &PoolSystemProperties::decryptKey},
        {QLatin1String("decrypt="), &PoolSystemProperties::decryptSwitch},
    };
    bool found = false;
    for (qsizetype at = line.indexOf(prefix); at >= 0; at = line.indexOf(prefix, at + 1)) {
        if (!opensOption(line, at))
            continue;
        const QStringView rest = line.mid(at + prefix.size());
        for (const Option& option : options) {
            if (rest.startsWith(option.rest)) {
                properties->*option.property =
                    optionValue(line, at + prefix.size() + option.rest.size());
                found = true;
                break;
            }
        }
    }
    return found;
}

} // namespace

JvmOptionLines takeJvmOptionLines(const QString& text, const CheckStop* stop)
{
    JvmOptionLines taken;
    qsizetype lineNumber = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        if (stopRequested(stop)) {
            taken.configuration = text;
            return taken;
        }
        qsizetype end = at;
        while (end < text.size() && !isLineEnd(text[end]))
            ++end;
        ++lineNumber;
        // Untouched texts, by far the most, are not copied.
        if (readOptions(QStringView(text).mid(at, end - at), &taken.properties)) {
            if (taken.properties.lines.isEmpty())
                taken.configuration = text.left(at);
            taken.properties.lines.append(lineNumber);
        } else if (!taken.properties.lines.isEmpty()) {
            taken.configuration += QStringView(text).mid(at, end - at);
        }
        // The line end: "\r\n" is one.
        qsizetype next = end;
        if (next < text.size())
            next +=
                text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n' ? 2 : 1;
        if (!taken.properties.lines.isEmpty())
            taken.configuration += QStringView(text).mid(end, next - end);
        at = next;
    }
    if (taken.properties.lines.isEmpty())
        taken.configuration = text;
    return taken;
}
