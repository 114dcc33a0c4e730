#include "ApplicationSetup.h"

#include "DesignFont.h"
#include "PlainMessage.h"
#include "QtTranslations.h"
#include "style/SapphireKamriStyle.h"
#include "style/StyleColours.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

namespace {

// The bitmaps built in (app/CMakeLists.txt), smallest first as window managers list them.
constexpr int WindowIconSizes[] = {16, 24, 32, 48, 64, 128};

} // namespace

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : WindowIconSizes) {
        // Read as PNG, said outright: left to guess, Qt would load every image format plugin
        // it has to ask each whether it reads these files.
        QImageReader reader(QStringLiteral(":/icons/kestrune-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

void setUpApplication(QApplication& app)
{
    app.setApplicationName(QString::fromLatin1(ApplicationTitle));
    // Lets Wayland compositors and docks tie the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryName));
    app.setWindowIcon(applicationIcon());
    installQtTranslations(app);
    // Dialogs and menus in the window's font, not the desktop's.
    QApplication::setFont(designFont(DesignFontPixelSize));
}

bool trySetStyle(QApplication& app, const QString& styleName)
{
    const std::optional<StyleColours> colours = StyleColours::of(styleName);
    if (!colours) {
        PlainMessage::show(nullptr, QStringLiteral("Style '%1' not found").arg(styleName));
        return false;
    }
    // Drawn in code over Fusion, which looks the same on every platform. A style sheet for
    // the same look cost 2 MiB of peak memory more, and start-up time.
    app.setStyle(new SapphireKamriStyle(*colours));
    // The look's own colours for everything, so a dark desktop theme leaves it readable.
    QApplication::setPalette(colours->palette());
    return true;
}
