#pragma once

#include "ConfigFileRead.h"
#include "ConfigFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A configuration text built from a few bytes read as choices: the shapes that take a reader
// deep, in YAML and XML, at sizes up to the largest file the 检查 page opens. Every byte string
// gives a text, the same one with any compiler, so a kept input replays as it was found.
//
// YAML pieces, one after another under their own top-level keys:
// - nesting of a chosen depth: block or flow maps, lists of lists (block "- - -" or flow),
//   maps and lists mixed;
// - chains of anchors, each a nesting whose innermost value is an alias of the one before (or
//   several aliases: a fan-out), or a map merging the ones before (<<: [*m1, *m2]); each anchor
//   on a setting's value, on a complex key (? &a {…}: x, block or flow) or on a list item, and
//   a setting naming the last;
// - a piece repeated with fresh names, and a new document, which forgets the anchors.
// XML: a Spring context or a Tomcat one, elements nested to a chosen depth with the names the
// reader looks for, around, inside or beside the pool's bean, and a chain of entities.
struct DeepText
{
    std::string text; // UTF-8
    ConfigFormat format = ConfigFormat::Yaml;
};

// Texts stop growing at the largest file the page opens; most stop well below it.
inline constexpr std::size_t DeepTextLimit = std::size_t(ConfigFileLimit);

DeepText deepText(const std::uint8_t* data, std::size_t size);
