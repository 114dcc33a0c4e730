#pragma once

#include <QRegularExpression>
#include <QString>

// Whether a value holds a ${…} placeholder, which Spring fills in from elsewhere (the
// environment, system properties) before the pool sees it, and a shell before the JVM sees it.
inline bool holdsPlaceholder(const QString& value)
{
    static const QRegularExpression placeholder(QStringLiteral("\\$\\{[^}]*\\}"));
    return value.contains(placeholder);
}
