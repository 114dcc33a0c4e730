#pragma once

#include "SettingEntry.h"

#include <optional>

// The settings of a YAML text, flattened as Spring Boot flattens them: nested keys joined with
// '.', list items as [n], every document in order (later ones win). Each value says whether it
// is text: quoted, or a bare scalar that YAML does not read as a Boolean, number or null.
// Nothing, with the parser's message in *error, when the text is not YAML.
std::optional<SettingEntries> yamlEntries(const QString& text, QString* error);
