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
//
// Where it reads otherwise than Spring Boot 2.7, on purpose:
// - A null (~, an empty value, !!null, or !!bool of a word that is no Boolean) is no text,
//   though Spring hands it on as "": the pool never gets a null through its Properties.
// - Where Spring Boot 2.7 and 3 differ (empty maps and lists, texts past 3 Mi characters,
//   !!binary without its padding), it reads as 2.7 and says what 3 does (YamlBootDifference).
// - A key that is a !!timestamp or !!binary value is named in brackets with its text as
//   written: Java names it by the JVM's time zone or the array's identity, which no text
//   foretells. A float key is written with the shortest digits, where Java 17's Double.toString
//   sometimes writes one more.
// - !!int and !!float take ASCII digits only, where Java also takes other scripts' digits.
// - A lone surrogate, escaped in double quotes, is U+FFFD; a text with more than
//   SurrogateEscapeLimit quoted values with escaped surrogates is not read.
// - The bounds of ReadLimits.h: a text past them gets a line instead of settings.
std::optional<SettingEntries> yamlEntries(const QString& text, QString* error,
                                          const CheckStop* stop = nullptr,
                                          YamlBootDifferences* differences = nullptr);
