#pragma once

#include "XSession.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// One object in the accessibility tree, as a screen reader sees it over AT-SPI.
struct AccessibleNode
{
    QString path;
    QString role; // AT-SPI's role name: "frame", "push button", "text"...
    QString name;
    int depth = 0;
};

// A private session bus with the accessibility bus behind it, so that a program started with
// environment() publishes its accessibility tree there, and tree() reads it as a screen reader
// would: over D-Bus, from outside the program.
class AccessibilityBus
{
public:
    explicit AccessibilityBus(XSession& session) : m_session(session) {}
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    bool start();
    QString lastError() const { return m_error; }

    // To be set on top of the session's environment for the program.
    QProcessEnvironment environment() const;

    // Every object of the first application on the bus, depth first; nothing when it cannot be
    // read, with the reason in lastError().
    std::optional<QList<AccessibleNode>> tree();

private:
    bool fail(const QString& message);
    // gdbus's answer on the accessibility bus, in GVariant's text form.
    std::optional<QString> call(const QString& destination, const QString& path,
                                const QStringList& method);
    bool walk(const QString& application, const QString& path, int depth,
              QList<AccessibleNode>* nodes);

    XSession& m_session;
    QTemporaryDir m_runtime;
    std::unique_ptr<QProcess> m_daemon;
    QString m_sessionAddress;
    QString m_accessibilityAddress;
    QString m_error;
};
