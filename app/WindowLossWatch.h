#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

// Tells when a window is destroyed from outside the program, as `xdotool windowclose` or a
// misbehaving window manager does on X11. Qt does not notice: the program would run on
// with no window, holding its single-instance lock. Nothing happens on other platforms,
// where a window cannot be taken from its program that way.
class WindowLossWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // The window must have been shown.
    explicit WindowLossWatch(QWidget* window, QObject* parent = nullptr);
    ~WindowLossWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void lost();

private:
    quintptr m_windowId = 0;
};
