#pragma once

#include <QtGlobal>

// Bounds on the work of reading a configuration text, so that no text (typed, pasted or
// opened, up to 8 MB) keeps the check busy for long or makes it hold much memory. Real
// configurations stay far below every one of them.

// Collections nested in one YAML document: SnakeYAML's own default (nestingDepthLimit), so a
// text past it is one Spring Boot refuses too.
inline constexpr int YamlNestingLimit = 50;

// Nodes (scalars, sequences, maps) in one YAML document, and entries in them.
inline constexpr qsizetype YamlNodeLimit = 1'000'000;

// Nodes visited through aliases while flattening, and how deep aliases may lead: the alias
// bomb's bound, as SnakeYAML's maxAliasesForCollections bounds it (which Spring Boot lifts).
inline constexpr qsizetype AliasVisitLimit = 100'000;
inline constexpr int ExpandedNestingLimit = 500;

// The flattened settings' size: characters of keys and values, plus a fixed charge per entry.
inline constexpr qsizetype FlattenedSizeLimit = 32 * 1024 * 1024;
inline constexpr qsizetype FlattenedEntryCharge = 16;

// Elements nested in an XML text. A data source's settings sit a few levels deep.
inline constexpr int XmlNestingLimit = 256;
