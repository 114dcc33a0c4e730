#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// What a YAML scalar becomes when Spring Boot reads it: SnakeYAML builds a Java object of it, and
// only Str reaches the pool as text. A plain, untagged scalar is resolved by its form with
// SnakeYAML's YAML 1.1 rules, less the date rule Spring Boot's loader leaves out: y, Y, n and N
// stay text (SnakeYAML's Boolean form is yes/no/true/false/on/off only), and so does 2001-12-14.
enum class YamlScalarType
{
    Str,
    Bool,
    Int,
    Float,
    Null,
    Timestamp, // tagged !!timestamp only
    Binary,    // tagged !!binary only
    Merge,     // "<<": as a key, the map's entries come from the value
};

// The tag a node is written with, as SnakeYAML's SafeConstructor tells them apart.
enum class YamlTag : quint8
{
    Implicit,    // none: resolved by the node's form
    NonSpecific, // "!"
    Str,
    Int,
    Float,
    Bool,
    Null,
    Binary,
    Timestamp,
    Merge,
    Map,
    Seq,
    Set,
    Omap,
    Pairs,
    Unknown, // one SnakeYAML has no constructor for: Spring Boot refuses the file
};

YamlTag yamlTag(QByteArrayView tag);

YamlScalarType resolvePlainScalar(QStringView value);

// The type SnakeYAML builds a scalar as, given its tag; nothing when it refuses the scalar (a
// tag it cannot build a scalar of, or !!int abc). Merge is refused by the caller where SnakeYAML
// builds it (anywhere but as a map's key).
std::optional<YamlScalarType> constructedScalarType(YamlTag tag, bool plain, QStringView value);

// Whether SnakeYAML 2 (Spring Boot 3) reads the value tagged !!binary: it does without the
// Base64 padding SnakeYAML 1.33 (Spring Boot 2.7) wants.
bool isBinaryForSnakeYaml2(QStringView value);

// A canonical form of a scalar of the type, equal for two scalars exactly when SnakeYAML builds
// equal Java objects of them (true and yes, 1 and 0x1 and 01, 1.0 and 1.00 but not 1).
QString yamlScalarIdentity(YamlScalarType type, QStringView value);

// The scalar's Java object's toString(), as Spring Boot writes a key that is not text: 16 for
// 0x10, 1000.0 for 1e3, true for on.
QString javaScalarText(YamlScalarType type, QStringView value);
