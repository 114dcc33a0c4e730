#include "YamlEntries.h"

#include <QRegularExpression>

#include <yaml-cpp/yaml.h>

namespace {

// YAML 1.1's Boolean, null, integer and float forms, as the Java YAML parser Spring Boot uses
// resolves bare scalars.
bool isTextScalar(const YAML::Node& node)
{
    const std::string& tag = node.Tag();
    if (tag == "!" || tag == "tag:yaml.org,2002:str" || tag == "!!str")
        return true;
    if (tag != "?")
        return false;
    static const QRegularExpression typed(QStringLiteral(
        "^(?:yes|Yes|YES|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF"
        "|~|null|Null|NULL"
        "|[-+]?0b[0-1_]+|[-+]?0[0-7_]+|[-+]?(?:0|[1-9][0-9_]*)|[-+]?0x[0-9a-fA-F_]+"
        "|[-+]?[1-9][0-9_]*(?::[0-5]?[0-9])+"
        "|[-+]?(?:[0-9][0-9_]*)?\\.[0-9_]*(?:[eE][-+][0-9]+)?"
        "|[-+]?\\.(?:inf|Inf|INF)|\\.(?:nan|NaN|NAN))$"));
    return !typed.match(QString::fromStdString(node.Scalar())).hasMatch();
}

void flatten(const QString& prefix, const YAML::Node& node, SettingEntries* entries)
{
    switch (node.Type()) {
    case YAML::NodeType::Map:
        for (const auto& item : node) {
            const QString name = QString::fromStdString(item.first.as<std::string>());
            flatten(prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name, item.second,
                    entries);
        }
        return;
    case YAML::NodeType::Sequence:
        for (std::size_t i = 0; i < node.size(); ++i)
            flatten(prefix + QStringLiteral("[%1]").arg(i), node[i], entries);
        return;
    case YAML::NodeType::Scalar:
        entries->append({prefix, QString::fromStdString(node.Scalar()), isTextScalar(node)});
        return;
    case YAML::NodeType::Null:
    case YAML::NodeType::Undefined:
        entries->append({prefix, QString(), false});
        return;
    }
}

} // namespace

std::optional<SettingEntries> yamlEntries(const QString& text, QString* error)
{
    try {
        SettingEntries entries;
        for (const YAML::Node& document : YAML::LoadAll(text.toStdString())) {
            if (document.IsMap())
                flatten(QString(), document, &entries);
        }
        return entries;
    } catch (const YAML::Exception& exception) {
        *error = QString::fromStdString(exception.what());
        return std::nullopt;
    }
}
