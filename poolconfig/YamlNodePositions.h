#pragma once

#include "CheckStop.h"

#include <QString>

#include <optional>
#include <vector>

// A YAML node where libyaml found it, for editing the text in place.
struct PositionedYamlNode
{
    enum class Kind : quint8
    {
        Scalar,
        Sequence,
        Mapping,
        Alias
    };
    Kind kind = Kind::Scalar;
    bool flow = false;
    bool plain = false;
    bool block = false;  // a literal or folded scalar
    qsizetype start = 0; // UTF-16 offsets in the text
    qsizetype end = 0;
    int line = 0; // 1-based
    int parent = -1;
    int depth = 0;
    QString value;
    std::vector<int> children; // a map's keys and values in turn
};

// Every node of a YAML text (all its documents), in the order written, and the documents' roots.
struct YamlNodePositions
{
    std::vector<PositionedYamlNode> nodes;
    std::vector<int> roots;
};

// Nothing, with the reason in *error, when libyaml cannot read the text, it nests past
// YamlNestingLimit or has more than YamlNodeLimit nodes (ReadLimits.h), or *stop asks to give
// up.
std::optional<YamlNodePositions> readYamlNodePositions(const QString& text, QString* error,
                                                       const CheckStop* stop);
