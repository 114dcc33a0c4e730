#pragma once

#include <QString>
#include <QStringView>

// What a plain, untagged YAML scalar becomes when Spring Boot reads it: SnakeYAML 1.x resolves
// it by the YAML 1.1 rules below, and only Str reaches the pool as text. y, Y, n and N stay
// text there (SnakeYAML's Boolean form is yes/no/true/false/on/off only).
enum class YamlScalarType
{
    Str,
    Bool,
    Int,
    Float,
    Null,
    Timestamp,
    Merge, // "<<": as a key, the map's entries come from the value
};

YamlScalarType resolvePlainScalar(QStringView value);

// A canonical form of a scalar key, equal for two keys exactly when SnakeYAML builds equal
// objects of them (true and yes, 1 and 0x1 and 01), so a map that has both is refused.
QString yamlKeyIdentity(YamlScalarType type, QStringView value);
