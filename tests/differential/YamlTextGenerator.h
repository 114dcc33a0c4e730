#pragma once

#include <QByteArray>

#include <cstdint>

// Random YAML texts for comparing our reader with Spring Boot's: maps and lists in block and
// flow form, anchors and aliases, merges, tags, plain and quoted scalars of every type,
// duplicate, bracketed and non-string keys, several documents to a text, and now and then a
// form the two scanners are known to read differently. Mostly valid YAML, so that most texts
// get as far as flattening. Text `index` of a seed is the same on every run and machine.
QByteArray generatedYamlText(std::uint64_t seed, std::uint64_t index);
