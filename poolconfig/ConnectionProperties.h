#pragma once

#include "SettingEntry.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The pool's connection properties as one text (DruidDataSource.setConnectionProperties): the
// entries split at ';', each at its first '='; nothing is trimmed, and neither sign has an
// escape.

// The entries of such a text, as the pool splits it; empty entries are skipped.
SettingEntries splitConnectionProperties(const QString& text);

// The text the pool splits back into exactly these entries. Nothing when a key or value holds
// ';' (or a key '='): it would end an entry early and could slip in settings of its own.
std::optional<QString> joinConnectionProperties(const QList<std::pair<QString, QString>>& entries);
