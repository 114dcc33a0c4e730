// The least a Qt Widgets program does to show a window of Kestrune's size: the yardstick
// the bench holds Kestrune's start-up and memory against.
//
// With --chinese-text it also shows the form's first caption in the form's font, so the
// bench can tell what showing Chinese text costs by itself (font set-up, fallback matching,
// opening a CJK font) from what the rest of Kestrune adds.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(474, 451);
    if (app.arguments().contains(QStringLiteral("--chinese-text"))) {
        // The same families and size as the form's font (designFont in ui/Unit1.cpp), set on
        // the window as the form does, so the same fallback search happens.
        QFont font;
        font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                          QStringLiteral("NSimSun"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Zen Hei"),
                          QStringLiteral("PingFang SC"), QStringLiteral("Microsoft YaHei")});
        font.setPixelSize(12);
        window.setFont(font);
        auto* label = new QLabel(QStringLiteral("Druid所在文件目录"), &window);
        label->move(16, 16);
        label->adjustSize();
    }
    window.show();
    return app.exec();
}
