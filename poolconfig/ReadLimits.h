#pragma once

#include <QString>

// Bounds on the work of reading a configuration text, so that no text keeps the check busy for
// long, makes it hold much memory or runs its thread out of stack. The page checks whatever is
// typed or pasted, of any size, and files of up to 1 MiB (ConfigFileLimit). Real configurations
// stay far below every bound. The bounds that stand for what Spring Boot does (nesting, aliases
// expanded) are judged by what Spring Boot itself does with the same text
// (tests/double/SpringYamlRead.java): a text it reads within a second passes them.

// The stack of the thread a check runs on, the same on every platform (a Windows thread gets
// 1 MiB unless told, a Linux one 8 MiB), so that a text that checks on one checks on all.
// No reader of the check recurses as deep as its text: YAML is composed from libyaml's events,
// built and flattened, and XML read from QXmlStreamReader's tokens, each with a work list of its
// own on the heap, so a deeper text costs heap, bounded below, and never stack. The stack holds
// only the readers' fixed frames (libyaml, Qt's regular expressions and XML reader): the deep
// texts of tst_deeptexts, up to the bounds and far past them, all check on a 64 KiB stack in a
// release build, a sixteenth of this one.
inline constexpr unsigned CheckThreadStackSize = 1024 * 1024;

// Collections nested in one YAML document as written: SnakeYAML's own default
// (nestingDepthLimit), so a text past it is one Spring Boot refuses too.
inline constexpr int YamlNestingLimit = 50;

// Collections nested once aliases are expanded, in a setting's name or in a key. Spring Boot
// recurses through them on a Java thread's default 1 MiB stack, and takes long: measured with
// Spring Boot 2.7 and 3, an alias chain of maps 600 deep reads in about a second, 1,000 deep in
// under three, 2,400 deep in half a minute; maps as keys run out of stack (StackOverflowError)
// from under 2,000 levels, maps as values from about 2,300 in some shapes, lists from some
// 10,000. A text past the bound gets a line that says so.
inline constexpr int ExpandedNestingLimit = 1000;

// Nodes the aliases and merges make Spring Boot visit: flattened, merged, hashed as keys or
// written as them. The alias bomb's bound: Spring Boot lifts SnakeYAML's own
// (maxAliasesForCollections) and expands whatever it is given, from some 50,000 to 150,000
// settings a second, so a text past it keeps it busy for many seconds or exhausts its memory.
inline constexpr qsizetype AliasExpansionLimit = 2'000'000;

// Settings one text gives (properties, YAML or XML): a real configuration has hundreds.
inline constexpr qsizetype SettingCountLimit = 100'000;

// The line for a text past it.
inline QString tooManySettings()
{
    return QStringLiteral("设置超过 %1 条，不像是配置文件，无法检查").arg(SettingCountLimit);
}

// Nodes (scalars, sequences, maps) in one YAML document, and entries in them.
inline constexpr qsizetype YamlNodeLimit = 250'000;

// The flattened settings' size: characters of keys and values, plus a fixed charge per entry.
inline constexpr qsizetype FlattenedSizeLimit = 32 * 1024 * 1024;
inline constexpr qsizetype FlattenedEntryCharge = 16;

// Characters in a YAML text: SnakeYAML 1.x's default codePointLimit, which Spring Boot 2.7 keeps
// (it refuses a longer text) and Spring Boot 3 lifts. The reader follows 2.7 and says so.
inline constexpr qsizetype YamlCodePointLimit = 3 * 1024 * 1024;

// Double-quoted values with \u escapes of surrogates (which libyaml refuses and SnakeYAML reads)
// a text may have: each one costs the text another read by libyaml.
inline constexpr int SurrogateEscapeLimit = 8;

// Elements nested in an XML text. A data source's settings sit a few levels deep.
inline constexpr int XmlNestingLimit = 256;
