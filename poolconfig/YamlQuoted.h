#pragma once

#include <QString>

// A double-quoted YAML scalar: the one style that holds any text, where nothing is taken for
// a number, a boolean, a comment or structure. Non-ASCII as escapes, as for properties.
QString yamlQuoted(const QString& value);
