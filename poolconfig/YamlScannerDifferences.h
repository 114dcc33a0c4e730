#pragma once

#include "CheckStop.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Texts libyaml reads and SnakeYAML's scanner refuses: a tab anywhere but inside a value, after
// a bare value on its line or in a comment (after ':' or '-', indenting a line, after a quoted
// value), and the escapes "\/" and "\<tab>" in double quotes. The line for the first one in the
// text, or the stopped line; nothing when it has none. utf8 is the text as libyaml reads it.
std::optional<QString> snakeYamlScannerRefusal(const QString& text, const QByteArray& utf8,
                                               const CheckStop* stop);
