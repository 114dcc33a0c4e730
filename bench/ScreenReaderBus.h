#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// What a desktop with a running screen reader gives a program: a session bus with the
// accessibility bus (AT-SPI) behind it, and a listener registered there for the events a
// screen reader follows (screen_reader_listener). All private to the bench, and gone with
// this object.
class ScreenReaderBus
{
public:
    // Starts dbus-daemon, the accessibility bus and the listener; throws BenchError when one
    // of them cannot be had.
    ScreenReaderBus();
    ~ScreenReaderBus();
    ScreenReaderBus(const ScreenReaderBus&) = delete;
    ScreenReaderBus& operator=(const ScreenReaderBus&) = delete;

    // The environment of a program that should find the bus and have Qt's bridge on, as a
    // running screen reader switches it on.
    QProcessEnvironment environment() const;
    QString accessibilityAddress() const { return m_accessibilityAddress; }

private:
    QTemporaryDir m_runtime;
    std::unique_ptr<QProcess> m_daemon;
    std::unique_ptr<QProcess> m_listener;
    QString m_sessionAddress;
    QString m_accessibilityAddress;
};
