#pragma once

#include "CheckStop.h"
#include "SettingEntry.h"

#include <optional>

// The settings of a YAML text, flattened as Spring Boot flattens them: nested keys joined with
// '.', list items as [n], "<<" merges, every document whose root is a map in order (later ones
// win). Each value says whether it is text: quoted, tagged !!str, or a bare scalar that YAML
// 1.1 as SnakeYAML resolves it does not read as a Boolean, number, date or null. Nothing, with
// a line for the user in *error, when the text is not YAML, when Spring Boot would refuse it
// (a key twice in a map, nesting past SnakeYAML's limit) or when it passes the bounds of
// ReadLimits.h (an alias bomb among them), or when *stop asks it to give up.
std::optional<SettingEntries> yamlEntries(const QString& text, QString* error,
                                          const CheckStop* stop = nullptr);
