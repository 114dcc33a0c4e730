#pragma once

class QCoreApplication;

// Qt's own texts: file dialog, message box buttons, the edit fields' context menu.
inline constexpr char QtTranslationCatalog[] = "qtbase_zh_CN";

// Loads Qt's own texts in Chinese, whatever the locale, since the window is Chinese. Looks
// beside the program first (a Windows or macOS bundle carries the file there), then in Qt's
// own translations folder. False when no catalog was found; Qt then speaks English.
bool installQtTranslations(QCoreApplication& app);
