#pragma once

#include <QString>
#include <QStringView>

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

// Where a line ends for ExtractValues: at LF, or at a paragraph separator.
inline bool endsValueLine(QChar c)
{
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator;
}

// Finds the values in text whose lines end at LF or at a paragraph separator (as a text
// document holds them). A line that contains a marker anywhere (case-sensitive) gives that
// value: the whole line with every occurrence of its own marker removed, nothing trimmed.
// The last such line wins.
ExtractedValues ExtractValues(QStringView text);
