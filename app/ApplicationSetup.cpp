#include "ApplicationSetup.h"

#include "PlainMessage.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QStyleFactory>

namespace {

// The bitmaps built in (app/CMakeLists.txt), smallest first as window managers list them.
constexpr int WindowIconSizes[] = {16, 24, 32, 48, 64, 128};

} // namespace

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : WindowIconSizes)
        icon.addFile(QStringLiteral(":/icons/kestrune-%1.png").arg(size), QSize(size, size));
    return icon;
}

void setUpApplication(QApplication& app)
{
    app.setApplicationName(QString::fromLatin1(ApplicationTitle));
    // Lets Wayland compositors and docks tie the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryName));
    app.setWindowIcon(applicationIcon());
}

bool trySetStyle(QApplication& app, const QString& styleName)
{
    QFile sheet(QStringLiteral(":/styles/") + styleName + QStringLiteral(".qss"));
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
        PlainMessage::show(nullptr, QStringLiteral("Style '%1' not found").arg(styleName));
        return false;
    }
    const QString css = QString::fromUtf8(sheet.readAll());
    // The sheet is drawn over Fusion, which looks the same on every platform.
    if (QStyle* base = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(base);
    app.setStyleSheet(css);
    return true;
}
