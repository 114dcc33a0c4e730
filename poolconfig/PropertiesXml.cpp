/*
 * Turns an XML properties document into key and value pairs by pulling QXmlStreamReader's tokens
 * in one loop and passing them to a small state machine. The handler's flags carry what came
 * before: the DOCTYPE has to precede the root, and text is kept only while an entry is open. A
 * handler step returns nothing to go on, or a reason to refuse, which the loop reports with the
 * current line. Entries are handed out only once the whole document has been read without an
 * error.
 */
#include "PropertiesXml.h"

#include "ReadLimits.h"

#include <QXmlStreamReader>

namespace {

const QLatin1String PropertiesDtd("http://java.sun.com/dtd/properties.dtd");
// The JDK tests element names with ALLOWED_ELEMENTS.contains(name): any part of this text.
const QLatin1String AllowedElements("comment, entry");

// The reading of one document: the JDK handler's state, fed QXmlStreamReader's tokens.
class PropertiesHandler
{
public:
    std::optional<QString> startElement(const QXmlStreamReader& xml)
    {
        const QStringView name = xml.qualifiedName();
        if (m_sawRoot) {
            // A substring test: an element named ent passes and is then ignored, while a second
            // properties element is refused.
            if (!AllowedElements.contains(name))
                return QStringLiteral("不允许的元素 <%1>").arg(name);
        } else {
            if (!m_sawDoctype)
                return QStringLiteral("缺少 properties.dtd 的 DOCTYPE 声明");
            if (name != QLatin1String("properties"))
                return QStringLiteral("根元素是 <%1>，不是 <properties>").arg(name);
            m_sawRoot = true;
        }
        if (name == QLatin1String("entry")) {
            m_inEntry = true;
            // Only a missing attribute is refused; an empty key is kept as an entry with an empty
            // name.
            if (!xml.attributes().hasAttribute(QLatin1String("key")))
                return QStringLiteral("<entry> 没有 key 属性");
            m_key = xml.attributes().value(QLatin1String("key")).toString();
        } else if (name == QLatin1String("comment")) {
            if (m_sawComment)
                return QStringLiteral("<comment> 只能有一个");
            m_sawComment = true;
        }
        return std::nullopt;
    }

    std::optional<QString> endElement(QStringView name)
    {
        // The root's end tag needs its own test, as AllowedElements does not hold its name.
        if (!AllowedElements.contains(name) && name != QLatin1String("properties"))
            return QStringLiteral("不允许的元素 <%1>").arg(name);
        // The end tag of an ignored element closes the entry too: with x, an empty element ent and
        // y inside entry a, the value stored is x and y is dropped.
        if (m_inEntry) {
            m_entries.append({m_key, m_text});
            // Cleared here and not at an entry's start: entry a holding x and then a nested entry
            // b holding y gives the single entry b with xy.
            m_text.clear();
            m_inEntry = false;
        }
        return std::nullopt;
    }

    std::optional<QString> doctype(const QXmlStreamReader& xml)
    {
        // An internal subset is the part in brackets, which no public or system identifier
        // may hold.
        if (xml.dtdName() != QLatin1String("properties") || xml.dtdSystemId() != PropertiesDtd ||
            xml.text().contains(u'['))
            return QStringLiteral("DOCTYPE 不是 <!DOCTYPE properties SYSTEM \"%1\">")
                .arg(PropertiesDtd);
        m_sawDoctype = true;
        return std::nullopt;
    }

    void characters(QStringView text)
    {
        // Appended, since one value may arrive in several tokens; text outside an open entry is
        // dropped.
        if (m_inEntry)
            m_text += text;
    }

    PropertyEntries& entries() { return m_entries; }

private:
    PropertyEntries m_entries;
    QString m_key;
    QString m_text;
    bool m_sawDoctype = false;
    bool m_sawRoot = false;
    bool m_sawComment = false;
    bool m_inEntry = false;
};

} // namespace

std::optional<PropertyEntries> loadXmlProperties(const QByteArray& bytes, QString* error,
                                                 const CheckStop* stop)
{
    QXmlStreamReader xml(bytes);
    // The JDK's parser knows no namespaces: p:entry is a name of its own.
    xml.setNamespaceProcessing(false);
    PropertiesHandler handler;
    // A parse error also makes atEnd true, so malformed text leaves the loop and is reported after
    // it.
    while (!xml.atEnd()) {
        if (stopRequested(stop)) {
            *error = checkStopped();
            return std::nullopt;
        }
        std::optional<QString> refused;
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            refused = handler.doctype(xml);
            break;
        case QXmlStreamReader::StartElement:
            refused = handler.startElement(xml);
            break;
        case QXmlStreamReader::EndElement:
            refused = handler.endElement(xml.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            handler.characters(xml.text());
            break;
        default:
            break;
        }
        if (refused) {
            *error = QStringLiteral("第 %1 行：%2").arg(xml.lineNumber()).arg(*refused);
            return std::nullopt;
        }
        // Exactly SettingCountLimit entries pass; one more stops the reading at once.
        if (handler.entries().size() > SettingCountLimit) {
            *error = tooManySettings();
            return std::nullopt;
        }
    }
    if (xml.hasError()) {
        *error = QStringLiteral("第 %1 行：%2").arg(xml.lineNumber()).arg(xml.errorString());
        return std::nullopt;
    }
    return std::move(handler.entries());
}
