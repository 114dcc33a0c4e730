#include "XmlEdit.h"

#include "ReadLimits.h"
#include "XmlEscape.h"

#include <QXmlStreamReader>

namespace {

bool isPoolBean(const QXmlStreamReader& xml)
{
    const QStringView name = xml.qualifiedName();
    const QStringView beanClass = xml.attributes().value(QLatin1String("class"));
    return (name == u"bean" || name.endsWith(u":bean")) &&
           beanClass.startsWith(u"com.alibaba.druid.pool.") && beanClass.contains(u"DataSource");
}

bool isPoolResource(const QXmlStreamReader& xml)
{
    return xml.name() == QLatin1String("Resource") &&
           xml.attributes().value(QLatin1String("factory")).contains(u"DruidDataSourceFactory");
}

// A setting as written: where its value's text is, and the element or attribute it is in.
struct XmlSetting
{
    QString name;
    QString value;
    qsizetype valueStart = -1; // -1: the value cannot be rewritten in place
    qsizetype valueEnd = -1;
    qsizetype start = 0; // the whole <property> element, or the attribute with its leading blank
    qsizetype end = 0;
};

// XML's white space: other characters Unicode calls space (U+0085, U+00A0) belong to names
// and values.
bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The attributes of a start tag as written in text[start, end).
QList<XmlSetting> attributesIn(const QString& text, qsizetype start, qsizetype end)
{
    QList<XmlSetting> attributes;
    qsizetype at = start + 1;
    while (at < end && !isXmlSpace(text[at]) && text[at] != u'>' && text[at] != u'/')
        ++at;
    while (at < end) {
        const qsizetype blank = at;
        while (at < end && isXmlSpace(text[at]))
            ++at;
        const qsizetype nameStart = at;
        while (at < end && !isXmlSpace(text[at]) && text[at] != u'=' && text[at] != u'>' &&
               text[at] != u'/')
            ++at;
        if (at == nameStart)
            break;
        XmlSetting attribute;
        attribute.name = text.mid(nameStart, at - nameStart);
        while (at < end && (isXmlSpace(text[at]) || text[at] == u'='))
            ++at;
        if (at >= end)
            break;
        const QChar quote = text[at];
        const qsizetype close = text.indexOf(quote, at + 1);
        if (close < 0 || close >= end)
            break;
        attribute.valueStart = at + 1;
        attribute.valueEnd = close;
        attribute.start = blank;
        attribute.end = close + 1;
        attributes.append(attribute);
        at = close + 1;
    }
    return attributes;
}

qsizetype tagStartBefore(const QString& text, qsizetype offset)
{
    return text.lastIndexOf(QLatin1Char('<'), offset - 1);
}

qsizetype lineStartOf(const QString& text, qsizetype at)
{
    while (at > 0 && text[at - 1] != u'\n' && text[at - 1] != u'\r')
        --at;
    return at;
}

// Line ends in text[start, end), CR LF counted once, as the reader counts lines.
int lineEndsIn(const QString& text, qsizetype start, qsizetype end)
{
    int count = 0;
    for (qsizetype i = std::max<qsizetype>(start, 0); i < end && i < text.size(); ++i) {
        if (text[i] == u'\n' ||
            (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            ++count;
    }
    return count;
}

class XmlEditor : public SettingsEditor
{
public:
    // attributePrefix: settings are attributes, named with it (p: on a bean); nothing:
    // <property> elements.
    XmlEditor(QString text, std::optional<QString> attributePrefix, QList<XmlSetting> settings,
              qsizetype insertAt, QString indent)
        : m_text(std::move(text)), m_attributePrefix(std::move(attributePrefix)),
          m_settings(std::move(settings)), m_insertAt(insertAt), m_indent(std::move(indent))
    {
    }

    std::optional<QString> value(const SettingPath& path) const override
    {
        const XmlSetting* found = find(path);
        return found ? std::optional(found->value) : std::nullopt;
    }

    QList<ConfigDataSource> children(const SettingPath&) const override { return {}; }

    bool set(const SettingPath& path, const QString& value, SettingValueKind,
             const SettingPath&) override
    {
        const std::optional<QString> escaped = xmlEscaped(value);
        if (!escaped) {
            problem = QStringLiteral("这个值含有 XML 不允许的字符");
            return false;
        }
        const XmlSetting* found = find(path);
        if (found && found->valueStart < 0) {
            problem = QStringLiteral("%1 的写法无法就地改写").arg(path.last());
            return false;
        }
        if (found) {
            m_replacements.append({found->valueStart, found->valueEnd, *escaped});
            return true;
        }
        if (m_insertAt < 0) {
            problem = QStringLiteral("这个数据源的元素里放不下新的设置");
            return false;
        }
        const QString setting =
            m_attributePrefix ? *m_attributePrefix + path.last() + QLatin1String("=\"") + *escaped +
                                    QLatin1Char('"')
                              : QLatin1String("<property name=\"") + path.last() +
                                    QLatin1String("\" value=\"") + *escaped + QLatin1String("\"/>");
        m_replacements.append({m_insertAt, m_insertAt, m_indent + setting});
        return true;
    }

    bool remove(const SettingPath& path) override
    {
        for (const XmlSetting& setting : m_settings) {
            if (setting.name != path.last())
                continue;
            qsizetype start = setting.start;
            qsizetype end = setting.end;
            // A <property> alone on its lines goes with them.
            const qsizetype lineStart = lineStartOf(m_text, start);
            qsizetype after = end;
            while (after < m_text.size() && (m_text[after] == u' ' || m_text[after] == u'\t'))
                ++after;
            if (!m_attributePrefix &&
                QStringView(m_text).mid(lineStart, start - lineStart).trimmed().isEmpty() &&
                after < m_text.size() && (m_text[after] == u'\n' || m_text[after] == u'\r')) {
                start = lineStart;
                end = after + (m_text[after] == u'\r' && after + 1 < m_text.size() &&
                                       m_text[after + 1] == u'\n'
                                   ? 2
                                   : 1);
            }
            m_replacements.append({start, end, QString()});
        }
        return true;
    }

    TextReplacements replacements() override { return m_replacements; }

private:
    const XmlSetting* find(const SettingPath& path) const
    {
        const XmlSetting* found = nullptr;
        for (const XmlSetting& setting : m_settings) {
            if (setting.name == path.last())
                found = &setting;
        }
        return found;
    }

    QString m_text;
    std::optional<QString> m_attributePrefix;
    QList<XmlSetting> m_settings;
    qsizetype m_insertAt;
    QString m_indent; // what goes before a setting added: a line end and indentation
    TextReplacements m_replacements;
};

// Where an attribute added to the start tag text[tagStart, tagEnd) goes, and what goes before
// it: on a line of its own, indented alike, when the last attribute is; else a blank.
std::pair<qsizetype, QString> attributeInsertion(const QString& text, qsizetype tagStart,
                                                 qsizetype tagEnd,
                                                 const QList<XmlSetting>& attributes,
                                                 const QString& lineEnd)
{
    const bool selfClosing = text.mid(tagEnd - 2, 2) == QLatin1String("/>");
    if (attributes.isEmpty())
        return {selfClosing ? tagEnd - 2 : tagEnd - 1, QStringLiteral(" ")};
    const XmlSetting& last = attributes.last();
    qsizetype nameStart = last.start;
    while (nameStart < last.end && isXmlSpace(text[nameStart]))
        ++nameStart;
    const qsizetype lineStart = lineStartOf(text, nameStart);
    if (lineStart > tagStart)
        return {last.end, lineEnd + text.mid(lineStart, nameStart - lineStart)};
    return {last.end, QStringLiteral(" ")};
}

// Reads the text to the end, or to the data source at index when stopAt is given; calls found
// at each data source's start tag.
template <typename Found>
bool readDataSources(QXmlStreamReader& xml, ConfigFormat format, QString* error,
                     const CheckStop* stop, Found found)
{
    int depth = 0;
    while (!xml.atEnd()) {
        if (stopRequested(stop)) {
            *error = checkStopped();
            return false;
        }
        xml.readNext();
        if (xml.isEndElement())
            --depth;
        if (!xml.isStartElement())
            continue;
        if (++depth > XmlNestingLimit) {
            *error =
                QStringLiteral("XML 嵌套超过 %1 层，不像是配置文件，无法修改").arg(XmlNestingLimit);
            return false;
        }
        const bool pool = format == ConfigFormat::TomcatXml ? isPoolResource(xml) : isPoolBean(xml);
        if (pool && !found())
            return true;
    }
    if (xml.hasError()) {
        *error = QStringLiteral("读不懂这份配置：第 %1 行：%2")
                     .arg(xml.lineNumber())
                     .arg(xml.errorString());
        return false;
    }
    return true;
}

// One <property> of a bean, the reader on its start tag: where its value attribute or <value>
// element is written. The reader is left on its end tag.
XmlSetting propertyAt(QXmlStreamReader& xml, const QString& text)
{
    XmlSetting property;
    property.name = xml.attributes().value(QLatin1String("name")).toString();
    const qsizetype propertyEnd = xml.characterOffset();
    property.start = tagStartBefore(text, propertyEnd);
    for (const XmlSetting& attribute : attributesIn(text, property.start, propertyEnd)) {
        if (attribute.name == QLatin1String("value")) {
            property.valueStart = attribute.valueStart;
            property.valueEnd = attribute.valueEnd;
            property.value = xml.attributes().value(QLatin1String("value")).toString();
        }
    }
    // Its <value> element, or the end of the <property>.
    int inner = 1;
    while (inner > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++inner;
            if (inner == 2 && xml.name() == QLatin1String("value")) {
                property.valueStart = xml.characterOffset();
                property.value = xml.readElementText();
                property.valueEnd = tagStartBefore(text, xml.characterOffset());
                --inner;
            } else if (inner == 2 && property.valueStart < 0) {
                property.valueStart = -1; // <props>, <null/>: not rewritten
            }
        } else if (xml.isEndElement()) {
            --inner;
        }
    }
    property.end = xml.characterOffset();
    return property;
}

// Where the first <property> goes in a bean that has none: before its end tag's own line when
// it has one, else right before the end tag.
qsizetype firstPropertyPlace(const QString& text, qsizetype endTag)
{
    const qsizetype endLine = lineStartOf(text, endTag);
    if (!QStringView(text).mid(endLine, endTag - endLine).trimmed().isEmpty() || endLine == 0)
        return endTag;
    const bool crlf = text[endLine - 1] == u'\n' && endLine > 1 && text[endLine - 2] == u'\r';
    return endLine - (crlf ? 2 : 1);
}

// A bean's <property> elements, and where a new one goes, with the line end and indentation
// before it.
struct BeanProperties
{
    QList<XmlSetting> properties;
    qsizetype insertAt = -1;
    QString indent;
};

// The reader on the bean's start tag. False, with the reason in *error, for XML that is not
// well formed or when *stop asks to give up.
bool readBeanProperties(QXmlStreamReader& xml, const QString& text, qsizetype tagStart,
                        const QString& lineEnd, const CheckStop* stop, BeanProperties* bean,
                        QString* error)
{
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        if (stopRequested(stop)) {
            *error = checkStopped();
            return false;
        }
        xml.readNext();
        if (xml.isEndElement()) {
            if (--depth == 0 && bean->properties.isEmpty()) {
                const qsizetype lineStart = lineStartOf(text, tagStart);
                bean->indent =
                    lineEnd + text.mid(lineStart, tagStart - lineStart) + QStringLiteral("    ");
                bean->insertAt =
                    firstPropertyPlace(text, tagStartBefore(text, xml.characterOffset()));
            }
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (depth != 1 || xml.name() != QLatin1String("property")) {
            ++depth;
            continue;
        }
        const XmlSetting property = propertyAt(xml, text);
        const qsizetype lineStart = lineStartOf(text, property.start);
        bean->indent = lineEnd + text.mid(lineStart, property.start - lineStart);
        bean->insertAt = property.end;
        bean->properties.append(property);
    }
    if (xml.hasError()) {
        *error = QStringLiteral("读不懂这份配置：第 %1 行：%2")
                     .arg(xml.lineNumber())
                     .arg(xml.errorString());
        return false;
    }
    return true;
}

} // namespace

std::optional<QList<ConfigDataSource>> xmlDataSources(const QString& text, ConfigFormat format,
                                                      QString* error, const CheckStop* stop)
{
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    QList<ConfigDataSource> found;
    const bool read = readDataSources(xml, format, error, stop, [&] {
        const QXmlStreamAttributes attributes = xml.attributes();
        QString name = format == ConfigFormat::TomcatXml
                           ? attributes.value(QLatin1String("name")).toString()
                           : attributes.value(QLatin1String("id")).toString();
        if (name.isEmpty())
            name = attributes.value(QLatin1String("name")).toString();
        // The line the start tag starts on, which the reader has read past.
        const qsizetype tagStart = tagStartBefore(text, xml.characterOffset());
        found.append(
            {name, int(xml.lineNumber()) - lineEndsIn(text, tagStart, xml.characterOffset())});
        return true;
    });
    if (!read)
        return std::nullopt;
    return found;
}

std::unique_ptr<SettingsEditor> xmlEditor(const QString& text, ConfigFormat format, int index,
                                          QString* error, const CheckStop* stop)
{
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    int seen = 0;
    bool reached = false;
    if (!readDataSources(xml, format, error, stop, [&] {
            reached = seen++ == index;
            return !reached;
        }))
        return nullptr;
    if (!reached) {
        *error = QStringLiteral("这份配置里没有找到连接池的数据源");
        return nullptr;
    }
    const QString lineEnd = lineEndOf(text);
    const qsizetype tagEnd = xml.characterOffset();
    const qsizetype tagStart = tagStartBefore(text, tagEnd);
    const bool selfClosing = text.mid(tagEnd - 2, 2) == QLatin1String("/>");
    if (format == ConfigFormat::TomcatXml) {
        QList<XmlSetting> attributes = attributesIn(text, tagStart, tagEnd);
        for (XmlSetting& attribute : attributes)
            attribute.value = xml.attributes().value(attribute.name).toString();
        const auto [insertAt, before] =
            attributeInsertion(text, tagStart, tagEnd, attributes, lineEnd);
        return std::make_unique<XmlEditor>(text, QString(), attributes, insertAt, before);
    }

    // A bean's p:name attributes (Spring refuses a property given both so and as an element),
    // then its <property> elements, in the order written.
    QList<XmlSetting> inlineProperties;
    for (XmlSetting& attribute : attributesIn(text, tagStart, tagEnd)) {
        if (!attribute.name.startsWith(QLatin1String("p:")) ||
            attribute.name.endsWith(QLatin1String("-ref")))
            continue;
        attribute.value = xml.attributes().value(attribute.name).toString();
        attribute.name = attribute.name.mid(2);
        inlineProperties.append(attribute);
    }
    // A bean written in p: attributes alone, with no element to put a <property> in, gets p:
    // attributes too.
    if (selfClosing && !inlineProperties.isEmpty()) {
        const auto [insertAt, before] = attributeInsertion(
            text, tagStart, tagEnd, attributesIn(text, tagStart, tagEnd), lineEnd);
        return std::make_unique<XmlEditor>(text, QStringLiteral("p:"), inlineProperties, insertAt,
                                           before);
    }
    BeanProperties bean;
    if (!selfClosing && !readBeanProperties(xml, text, tagStart, lineEnd, stop, &bean, error))
        return nullptr;
    return std::make_unique<XmlEditor>(text, std::nullopt, inlineProperties + bean.properties,
                                       bean.insertAt, bean.indent);
}
