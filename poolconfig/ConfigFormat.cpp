#include "ConfigFormat.h"

#include "JvmOptionLines.h"

#include <QRegularExpression>

namespace {

bool isTomcatXml(const QString& text)
{
    static const QRegularExpression resource(QStringLiteral("<\\s*Resource[\\s/>]"));
    static const QRegularExpression bean(QStringLiteral("<\\s*(\\w+:)?bean[\\s/>]"));
    return text.contains(resource) && !text.contains(bean);
}

bool looksLikeYaml(const QString& text)
{
    // A key that opens a block ("spring:"), an indented line under one, a list item or a
    // document marker. A properties file has none of these.
    static const QRegularExpression blockKey(QStringLiteral("^\\s*[^#!=\\s][^=]*:\\s*(#.*)?$"));
    static const QRegularExpression listOrMarker(QStringLiteral("^(\\s*- |---|\\.\\.\\.)"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (blockKey.match(line).hasMatch() || listOrMarker.match(line).hasMatch())
            return true;
    }
    return false;
}

} // namespace

ConfigFormat detectConfigFormat(const QString& pasted, const QString& fileName)
{
    const QString name = fileName.toLower();
    if (name.endsWith(QLatin1String(".yml")) || name.endsWith(QLatin1String(".yaml")))
        return ConfigFormat::Yaml;
    if (name.endsWith(QLatin1String(".properties")))
        return ConfigFormat::Properties;

    // JVM options pasted above an XML text would hide its first '<'.
    const QString text = takeJvmOptionLines(pasted).configuration;
    QStringView start = QStringView(text).trimmed();
    if (start.startsWith(u'\xfeff'))
        start = start.mid(1).trimmed();
    if (start.startsWith(u'<') || name.endsWith(QLatin1String(".xml")))
        return isTomcatXml(text) ? ConfigFormat::TomcatXml : ConfigFormat::SpringXml;
    return looksLikeYaml(text) ? ConfigFormat::Yaml : ConfigFormat::Properties;
}
