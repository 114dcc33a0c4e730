#pragma once

#include "ConfigEdit.h"
#include "TextReplacement.h"

#include <QStringList>

#include <optional>

// A setting's name by its elements (spring, datasource, druid, password). Elements compare as
// Spring Boot binds names: without case, dashes or underscores; a name added is written as
// given.
using SettingPath = QStringList;

QString canonicalElement(QStringView element);
bool sameElement(QStringView a, QStringView b);

enum class SettingValueKind
{
    Text,    // quoted or escaped as the format asks
    Boolean, // true or false, bare in YAML, as the starter's condition reads it
};

// One format's settings in one text, edited in place: each change becomes a replacement of the
// few characters it concerns. The edit of a data source asks for values and changes by name.
class SettingsEditor
{
public:
    virtual ~SettingsEditor() = default;

    // The value of the setting that takes effect (the last one of the name), as text.
    virtual std::optional<QString> value(const SettingPath& path) const = 0;
    // The names one element below path, in the text's order, with the 1-based line of each.
    virtual QList<ConfigDataSource> children(const SettingPath& path) const = 0;
    // Sets the setting; a missing one is added among the settings of dataSource. False, with
    // problem set, when the text holds it in a form that cannot be rewritten.
    virtual bool set(const SettingPath& path, const QString& value, SettingValueKind kind,
                     const SettingPath& dataSource) = 0;
    // Removes every setting of the name; true when there was none.
    virtual bool remove(const SettingPath& path) = 0;
    // The replacements made, once every change is asked for.
    virtual TextReplacements replacements() = 0;

    QString problem;
};
