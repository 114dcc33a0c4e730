#pragma once

#include "BuildSettings.h"
#include "style/StyleColours.h"

#include <QString>

class QApplication;
class QIcon;

// The program's title: the caption of every message box and the name of its lock.
inline constexpr auto& ApplicationTitle = ProgramTitle;

// The look the program is designed in.
inline constexpr auto& DefaultStyleName = SapphireKamriName;

// The name of the installed desktop entry, without ".desktop".
inline constexpr char DesktopEntryName[] = "kestrune";

// The program's icon in the sizes a window and a taskbar use.
QIcon applicationIcon();

// Gives the application its title, desktop entry and icon, Qt's own texts in Chinese and the
// window's font for every dialog and menu.
void setUpApplication(QApplication& app);

// Applies one of the program's looks by its name, its colours as the application palette.
// When there is no look of that name, a message box says so and the system look stays.
bool trySetStyle(QApplication& app, const QString& styleName);
