/*
 * Reads a pool's settings by streaming through the XML twice: a first pass only measures how deep
 * elements nest, a second collects name and value entries. At the first data source the second
 * pass either takes the element's attributes or hands the reader to readBean, which hands each
 * property on to readProperty. Both helpers read on through the end tag of their element, so their
 * caller resumes just after it. A stop request, an XML error or too many entries discards all that
 * was gathered.
 */
#include "XmlDataSource.h"

#include "ReadLimits.h"

#include <QXmlStreamReader>

namespace {

bool isPoolBeanClass(QStringView name)
{
    // Both tests are needed: the prefix alone would admit other classes of that package, the
    // second alone other pools. com.alibaba.druid.pool.DruidDataSource passes both.
    return name.startsWith(u"com.alibaba.druid.pool.") && name.contains(u"DataSource");
}

// <bean>, or <beans:bean> where the beans namespace has a prefix.
bool isBean(QStringView name)
{
    return name == u"bean" || name.endsWith(u":bean");
}

// Where the element just read is written: the line its start tag ends on.
int lineOf(const QXmlStreamReader& xml)
{
    return int(xml.lineNumber());
}

// One <property>: its value attribute, its <value> text, or its <props> entries.
void readProperty(QXmlStreamReader& xml, SettingEntries* entries, const CheckStop* stop)
{
    const QString name = xml.attributes().value(QLatin1String("name")).toString();
    // Asks whether the attribute is there, not whether it has text: an empty value still gives an
    // entry, a missing one gives none.
    if (xml.attributes().hasAttribute(QLatin1String("value")))
        entries->append(
            {name, xml.attributes().value(QLatin1String("value")).toString(), true, lineOf(xml)});
    // Starts at 1 for the property itself, whose start tag is already read; its end tag brings the
    // count to 0. An XML error also ends the loop, since atEnd is then true.
    int depth = 1;
    while (depth > 0 && !xml.atEnd() && !stopRequested(stop)) {
        xml.readNext();
        if (xml.isEndElement()) {
            --depth;
        } else if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("value")) {
                // Taken before readElementText, which moves the reader on to the end tag. As that
                // tag is then consumed, depth stays as it is.
                const int line = lineOf(xml);
                entries->append({name, xml.readElementText(), true, line});
            } else if (xml.name() == QLatin1String("prop")) {
                // A prop with key a inside the property connectionProperties gives
                // "connectionProperties.a". The props element around it only raises depth, in the
                // last branch.
                const QString key = xml.attributes().value(QLatin1String("key")).toString();
                const int line = lineOf(xml);
                entries->append({name + QLatin1Char('.') + key, xml.readElementText(), true, line});
            } else if (isBean(xml.qualifiedName()) &&
                       xml.attributes().value(QLatin1String("class")) ==
                           QLatin1String("com.alibaba.druid.filter.config.ConfigFilter")) {
                // Recorded here because the main loop never sees elements that readBean has
                // consumed. The bean's end tag is still to come, so depth goes up.
                entries->append({QString::fromLatin1(ConfigFilterBeanKey), QStringLiteral("true"),
                                 true, lineOf(xml)});
                ++depth;
            } else {
                ++depth;
            }
        }
    }
}

void readBean(QXmlStreamReader& xml, SettingEntries* entries, const CheckStop* stop)
{
    // p:name="value" is a property too.
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        // p:maxActive="20" gives maxActive with 20. A name ending in -ref points to another bean
        // and holds no value of its own.
        const QStringView name = attribute.qualifiedName();
        if (name.startsWith(u"p:") && !name.endsWith(u"-ref"))
            entries->append(
                {name.mid(2).toString(), attribute.value().toString(), true, lineOf(xml)});
    }
    int depth = 1;
    // readProperty consumes the property's end tag, so depth stays 1 after it. The depth == 1 test
    // keeps out the properties of beans nested deeper, which are not the pool's settings.
    while (depth > 0 && !xml.atEnd() && !stopRequested(stop)) {
        xml.readNext();
        if (xml.isEndElement())
            --depth;
        else if (xml.isStartElement() && depth == 1 && xml.name() == QLatin1String("property"))
            readProperty(xml, entries, stop);
        else if (xml.isStartElement())
            ++depth;
    }
}

// A pass of its own, before the readers above, each of which sees only part of the text.
bool nestedTooDeep(const QString& text, const CheckStop* stop)
{
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    int depth = 0;
    while (!xml.atEnd() && !stopRequested(stop)) {
        xml.readNext();
        // The root element counts as 1, so a depth of exactly XmlNestingLimit passes and one more
        // is refused.
        if (xml.isStartElement() && ++depth > XmlNestingLimit)
            return true;
        if (xml.isEndElement())
            --depth;
    }
    // Also the answer for malformed XML or a stop; the caller's own pass reports those.
    return false;
}

} // namespace

std::optional<SettingEntries> xmlDataSourceEntries(const QString& text, ConfigFormat format,
                                                   QString* error, const CheckStop* stop)
{
    QXmlStreamReader xml(text);
    // Spring XML fragments have the p: prefix without its declaration.
    xml.setNamespaceProcessing(false);
    SettingEntries entries;
    SettingEntries filterBeans;
    bool found = false;
    if (nestedTooDeep(text, stop)) {
        *error =
            QStringLiteral("XML 嵌套超过 %1 层，不像是配置文件，无法检查").arg(XmlNestingLimit);
        return std::nullopt;
    }
    // Goes on after the data source is found, so that an XML error further down still refuses the
    // text and later ConfigFilter beans are still collected.
    while (!xml.atEnd() && !stopRequested(stop)) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (format == ConfigFormat::TomcatXml && !found &&
            xml.name() == QLatin1String("Resource") &&
            attributes.value(QLatin1String("factory")).contains(u"DruidDataSourceFactory")) {
            for (const QXmlStreamAttribute& attribute : attributes)
                entries.append({attribute.qualifiedName().toString(), attribute.value().toString(),
                                true, lineOf(xml)});
            found = true;
        } else if (format == ConfigFormat::SpringXml && isBean(xml.qualifiedName())) {
            const QStringView beanClass = attributes.value(QLatin1String("class"));
            if (beanClass == QLatin1String("com.alibaba.druid.filter.config.ConfigFilter"))
                filterBeans.append({QString::fromLatin1(ConfigFilterBeanKey),
                                    QStringLiteral("true"), true, lineOf(xml)});
            else if (!found && isPoolBeanClass(beanClass)) {
                readBean(xml, &entries, stop);
                found = true;
            }
        }
    }
    // Comes before the other checks because a stopped pass leaves entries incomplete and may not
    // have reached the data source.
    if (stopRequested(stop)) {
        *error = checkStopped();
        return std::nullopt;
    }
    if (xml.hasError()) {
        *error = QStringLiteral("读不懂这份配置：第 %1 行：%2")
                     .arg(xml.lineNumber())
                     .arg(xml.errorString());
        return std::nullopt;
    }
    if (entries.size() + filterBeans.size() > SettingCountLimit) {
        *error = tooManySettings();
        return std::nullopt;
    }
    if (!found) {
        *error = format == ConfigFormat::TomcatXml
                     ? QStringLiteral("读不懂这份配置：没有由 DruidDataSourceFactory 创建的 "
                                      "<Resource>")
                     : QStringLiteral("读不懂这份配置：没有 DruidDataSource 的 <bean>");
        return std::nullopt;
    }
    return entries + filterBeans;
}
