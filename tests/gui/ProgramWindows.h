#pragma once

#include <QRegularExpression>
#include <QString>

// The program's windows by name, as xdotool finds them.

// The main window: the title with the project version glued on.
inline const QString MainWindowName =
    QLatin1Char('^') +
    QRegularExpression::escape(QStringLiteral("Kestrune" KESTRUNE_PROJECT_VERSION)) +
    QLatin1Char('$');

// Every message box carries the bare program name.
inline const QString MessageBoxName = QStringLiteral("^Kestrune$");
