#pragma once

#include "SettingsEditor.h"

#include <memory>

// A YAML text's settings, edited at the positions libyaml reports for its nodes: a scalar is
// replaced where it is written (comments after it stay), a setting added goes after the last
// line of the map it belongs in, indented like that map's keys (or inside the braces of a flow
// map). Keys are found as Spring Boot flattens them: nested maps and dotted keys alike.
// Nothing, with the reason in *error, when libyaml cannot read the text, it passes the
// bounds of ReadLimits.h or *stop asks to give up.
std::unique_ptr<SettingsEditor> yamlEditor(const QString& text, QString* error,
                                           const CheckStop* stop);
