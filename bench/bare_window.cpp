// The least a Qt Widgets program does to show a window of Kestrune's size: the yardstick
// the bench holds Kestrune's start-up and memory against.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(474, 451);
    window.show();
    return app.exec();
}
