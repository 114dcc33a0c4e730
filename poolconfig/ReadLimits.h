#pragma once

#include <QString>

// Bounds on the work of reading a configuration text, so that no text (typed, pasted or
// opened, up to 8 MB) keeps the check busy for long or makes it hold much memory. Real
// configurations stay far below every one of them.

// Collections nested in one YAML document: SnakeYAML's own default (nestingDepthLimit), so a
// text past it is one Spring Boot refuses too.
inline constexpr int YamlNestingLimit = 50;

// Settings one text gives (properties, YAML or XML): a real configuration has hundreds.
inline constexpr qsizetype SettingCountLimit = 100'000;

// The line for a text past it.
inline QString tooManySettings()
{
    return QStringLiteral("设置超过 %1 条，不像是配置文件，无法检查").arg(SettingCountLimit);
}

// Nodes (scalars, sequences, maps) in one YAML document, and entries in them.
inline constexpr qsizetype YamlNodeLimit = 250'000;

// Nodes visited through aliases while flattening, and how deep aliases may lead: the alias
// bomb's bound, as SnakeYAML's maxAliasesForCollections bounds it (which Spring Boot lifts).
inline constexpr qsizetype AliasVisitLimit = 100'000;
inline constexpr int ExpandedNestingLimit = 500;

// The flattened settings' size: characters of keys and values, plus a fixed charge per entry.
inline constexpr qsizetype FlattenedSizeLimit = 32 * 1024 * 1024;
inline constexpr qsizetype FlattenedEntryCharge = 16;

// The stack of the thread a check runs on, the same on every platform (a Windows thread gets
// 1 MiB unless told, a Linux one 8 MiB), so that a text that checks on one checks on all.
inline constexpr unsigned CheckThreadStackSize = 1024 * 1024;

// Elements nested in an XML text. A data source's settings sit a few levels deep.
inline constexpr int XmlNestingLimit = 256;
