// The least a Qt Widgets program does to show a window of Kestrune's size: the yardstick
// the bench holds Kestrune's start-up and memory against.
//
// With --chinese-text it also shows the form's first caption in the form's font, so the
// bench can tell what showing Chinese text costs by itself (font set-up, fallback matching,
// opening a CJK font) from what the rest of Kestrune adds. That window is the reference for
// Kestrune's start-up and memory.

#include "DesignFont.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(474, 451);
    if (app.arguments().contains(QStringLiteral("--chinese-text"))) {
        // The form's own font (ui/DesignFont.cpp, the same families and size), set on the
        // window as the form does, so the same fallback search happens.
        window.setFont(designFont(DesignFontPixelSize));
        auto* label = new QLabel(QStringLiteral("Druid所在文件目录"), &window);
        label->move(16, 16);
        label->adjustSize();
    }
    window.show();
    return app.exec();
}
