// Stands in for a screen reader on the accessibility bus, for figure 5 of the bench.
//
// Qt's AT-SPI bridge sends most of its events only when some client has registered for them,
// as a screen reader does when it starts. This program registers for the events a screen
// reader follows, takes in every one of them and counts them by kind. Like a screen reader it
// also asks the application things over the bus: every 10 ms, one call at a time, it asks the
// application's root object for its role and keeps the longest wait for an answer.
//
// Usage: screen_reader_listener <accessibility bus address>
// Prints "ready" once the registry has all its registrations. The bench reads (and resets)
// the counts with the TakeCounts method of ServiceName, at ObjectPath.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

namespace {

constexpr char ServiceName[] = "org.kestrune.BenchScreenReader";
constexpr char ObjectPath[] = "/org/kestrune/BenchScreenReader";
constexpr int AskIntervalMs = 10;

// What a screen reader such as Orca registers for, less the mouse and keyboard.
const char* const WatchedEvents[] = {
    "object:text-changed",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:state-changed",
    "object:property-change",
    "object:children-changed",
    "object:value-changed",
    "object:visible-data-changed",
    "object:selection-changed",
    "object:active-descendant-changed",
    "window:activate",
    "window:deactivate",
    "focus:",
};

// The interfaces the bridge sends its events on.
const char* const EventInterfaces[] = {
    "org.a11y.atspi.Event.Object",
    "org.a11y.atspi.Event.Window",
    "org.a11y.atspi.Event.Focus",
};

} // namespace

class Listener : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kestrune.BenchScreenReader")

public:
    explicit Listener(const QDBusConnection& bus) : m_bus(bus)
    {
        connect(&m_askTimer, &QTimer::timeout, this, &Listener::ask);
        m_askTimer.start(AskIntervalMs);
    }

public slots:
    // "events" by kind ("Object:TextChanged:insert"), the "text characters" text events
    // carried, the "worst answer ms" and number of "answers" to the calls, all since the last
    // call; then starts counting afresh.
    Q_SCRIPTABLE QVariantMap TakeCounts()
    {
        QVariantMap counts;
        counts.insert(QStringLiteral("events"), m_counts);
        counts.insert(QStringLiteral("text characters"), m_textCharacters);
        counts.insert(QStringLiteral("worst answer ms"), m_worstAnswerMs);
        counts.insert(QStringLiteral("answers"), m_answers);
        m_counts.clear();
        m_textCharacters = 0;
        m_worstAnswerMs = 0;
        m_answers = 0;
        return counts;
    }

    void onEvent(const QDBusMessage& event)
    {
        if (m_application.isEmpty())
            m_application = event.service();
        const QList<QVariant> arguments = event.arguments();
        const QString detail = arguments.isEmpty() ? QString() : arguments.first().toString();
        QString kind =
            event.interface().section(QLatin1Char('.'), -1) + QLatin1Char(':') + event.member();
        if (!detail.isEmpty())
            kind += QLatin1Char(':') + detail;
        m_counts[kind] = m_counts.value(kind).toLongLong() + 1;
        if (event.member() == QLatin1String("TextChanged") && arguments.size() > 3)
            m_textCharacters +=
                qvariant_cast<QDBusVariant>(arguments.at(3)).variant().toString().size();
    }

private:
    void ask()
    {
        if (m_application.isEmpty() || m_asking)
            return;
        m_asking = true;
        m_askClock.start();
        const QDBusMessage call = QDBusMessage::createMethodCall(
            m_application, QStringLiteral("/org/a11y/atspi/accessible/root"),
            QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"));
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* finished) {
                    m_worstAnswerMs = qMax(m_worstAnswerMs, m_askClock.nsecsElapsed() / 1e6);
                    ++m_answers;
                    m_asking = false;
                    finished->deleteLater();
                });
    }

    QDBusConnection m_bus;
    QVariantMap m_counts;
    qlonglong m_textCharacters = 0;
    QString m_application; // the first sender of an event
    QTimer m_askTimer;
    QElapsedTimer m_askClock;
    bool m_asking = false;
    double m_worstAnswerMs = 0;
    qlonglong m_answers = 0;
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: screen_reader_listener <accessibility bus address>\n");
        return 2;
    }
    QDBusConnection bus =
        QDBusConnection::connectToBus(app.arguments().at(1), QStringLiteral("accessibility"));
    if (!bus.isConnected()) {
        std::fprintf(stderr,
                     "screen_reader_listener: cannot connect to the accessibility bus: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }

    Listener listener(bus);
    for (const char* interface : EventInterfaces) {
        // An empty signal name: every signal of the interface. QtDBus has no functor form.
        if (!bus.connect(QString(), QString(), QString::fromLatin1(interface), QString(), &listener,
                         SLOT(onEvent(QDBusMessage)))) {
            std::fprintf(stderr, "screen_reader_listener: cannot listen on %s\n", interface);
            return 1;
        }
    }
    for (const char* event : WatchedEvents) {
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                    QStringLiteral("/org/a11y/atspi/registry"),
                                                    QStringLiteral("org.a11y.atspi.Registry"),
                                                    QStringLiteral("RegisterEvent"))
                     << QString::fromLatin1(event) << QStringList() << QString());
        if (reply.type() != QDBusMessage::ReplyMessage) {
            std::fprintf(stderr, "screen_reader_listener: the registry refused %s: %s\n", event,
                         qPrintable(reply.errorMessage()));
            return 1;
        }
    }
    if (!bus.registerObject(QString::fromLatin1(ObjectPath), &listener,
                            QDBusConnection::ExportScriptableSlots) ||
        !bus.registerService(QString::fromLatin1(ServiceName))) {
        std::fprintf(stderr, "screen_reader_listener: cannot offer %s\n", ServiceName);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "screen_reader_listener.moc"
