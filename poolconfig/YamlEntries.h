#pragma once

#include "CheckStop.h"
#include "SettingEntry.h"
#include "YamlBootDifference.h"

#include <optional>

// The settings of a YAML text as Spring Boot 2.7's loader gives them: SnakeYAML 1.33 builds each
// document (tags, merges per key, key objects compared as Java compares them), and Spring's
// YamlProcessor flattens it (YamlFlattening.h). Each value says whether it is text: a Java String,
// which only a quoted value, one tagged !!str or a bare value that SnakeYAML does not read as a
// Boolean, number or null is; a null is no text here, though Spring hands it on as "". Nothing,
// with a line for the user in *error, when the text is not YAML, when Spring Boot refuses it
// (a key twice in a map, nesting past SnakeYAML's limit, a key Spring cannot flatten, a tag
// SnakeYAML cannot build), when it passes the bounds of ReadLimits.h (an alias bomb among them),
// or when *stop asks it to give up. Where Spring Boot 3 reads the text otherwise, *differences
// gets a line for each setting concerned.
std::optional<SettingEntries> yamlEntries(const QString& text, QString* error,
                                          const CheckStop* stop = nullptr,
                                          YamlBootDifferences* differences = nullptr);
