#pragma once

#include <QString>

// The pane starts with a line naming the Java that runs the tool ("Java 17.0.2（Debian）/usr/lib/
// jvm/..."), then shows the tool's output. This is that output: the pane after the Java line.
// A pane that does not start with one gives back a text no test expects, headed by a remark.
inline QString toolOutputIn(const QString& pane)
{
    const qsizetype lineEnd = pane.indexOf(QLatin1Char('\n'));
    if (lineEnd < 0 || !pane.startsWith(QLatin1String("Java")))
        return QStringLiteral("[no line naming the Java]\n") + pane;
    return pane.mid(lineEnd + 1);
}
