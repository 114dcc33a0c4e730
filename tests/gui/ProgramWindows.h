#pragma once

#include <QPoint>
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

// Controls of the main window in window-client pixels. Under the program's style the first
// page puts the group box at (1, 30), below the tab row; its controls sit at their designed
// places inside it.
constexpr QPoint GroupBoxOrigin(1, 30);
constexpr QPoint onGroupBox(int x, int y, int width, int height)
{
    return GroupBoxOrigin + QPoint(x + width / 2, y + height / 2);
}
constexpr QPoint PathEdit = onGroupBox(16, 32, 265, 20);
constexpr QPoint GenerateButton = onGroupBox(378, 29, 75, 25);
// Its left part: the right end holds the show-password toggle.
constexpr QPoint PasswordEdit = GroupBoxOrigin + QPoint(16 + 30, 72 + 10);
// The output pane, clear of its scroll bars.
constexpr QPoint Pane = onGroupBox(16, 234, 437 - 20, 113 - 20);
// Exit, on the form itself.
constexpr QPoint ExitButton(367 + 75 / 2, 399 + 25 / 2);
