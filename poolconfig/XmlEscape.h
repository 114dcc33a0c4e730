#pragma once

#include <QString>

#include <optional>

// A value as the inside of a double-quoted XML attribute or an element's text. Markup
// characters, tabs and line breaks (which a parser turns into spaces in an attribute) and
// everything beyond printable ASCII go as references, so the text reads the same whatever
// encoding the file is saved in. Nothing when the value holds a character XML 1.0 does not
// allow, not even as a reference.
std::optional<QString> xmlEscaped(const QString& value);
