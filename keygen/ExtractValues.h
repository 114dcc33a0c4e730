#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The three values the key tool prints, each present only if a line carried its marker.
struct ExtractedValues
{
    std::optional<QString> privateKey;
    std::optional<QString> publicKey;
    std::optional<QString> password;

    friend bool operator==(const ExtractedValues&, const ExtractedValues&) = default;
};

inline constexpr char PrivateKeyMarker[] = "privateKey:";
inline constexpr char PublicKeyMarker[] = "publicKey:";
inline constexpr char PasswordMarker[] = "password:";

// Scans the lines in order. A line that contains a marker anywhere (case-sensitive) gives
// that value: the whole line with every occurrence of its own marker removed, nothing
// trimmed. A later line overrides an earlier one.
ExtractedValues ExtractValues(const QStringList& lines);
