/*
 * Measures the capture flood while a listener takes in accessibility events, with the work split
 * between two processes of the same executable. The parent sets up the bus, starts itself again
 * with --accessible-flood and parses what the child prints; the child waits for the bridge, runs
 * the measurement and writes one line per figure. Each line is a name followed by values separated
 * by spaces, so the names printed and the names parsed must stay the same. In the child,
 * ScreenReaderWatch empties the listener's counts around each run, which charges the events to the
 * side that caused them.
 */
#include "AccessibleFlood.h"

#include "BenchSupport.h"
#include "ScreenReaderBus.h"
#include "Unit1.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace std::chrono_literals;

constexpr auto ChildTimeout = 60min;
constexpr int BridgeTimeoutMs = 15000;
// The listener has taken in everything a run caused once it got nothing new this long.
constexpr int QuietPolls = 3;
constexpr int PollIntervalMs = 100;
const QString TextInserted = QStringLiteral("Object:TextChanged:insert");

// What the listener took in over a stretch of time.
struct Take
{
    EventCounts events;
    double textCharacters = 0;
    double worstAnswerMs = 0;

    Take& operator+=(const Take& other)
    {
        for (auto i = other.events.begin(); i != other.events.end(); ++i)
            events[i.key()] += i.value();
        textCharacters += other.textCharacters;
        // Counts add up, but a wait does not: stretches with 12 ms and 5 ms give 12 ms.
        worstAnswerMs = qMax(worstAnswerMs, other.worstAnswerMs);
        return *this;
    }
};

// Asks the listener what it took in, around every run of the figure: the events the run
// caused are counted to its side.
class ScreenReaderWatch : public CaptureRunWatcher
{
public:
    explicit ScreenReaderWatch(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("bench-accessibility")))
    {
        if (!m_bus.isConnected())
            throw BenchError("the bench cannot reach the accessibility bus");
    }

    // Before a run: what came before it (clearing the pane) is no part of it.
    void beforeRun() override { m_total += drain(); }

    void afterRun(Side side) override
    {
        // At once, so that the longest wait for an answer is the run's own.
        Take run = take();
        // Events still on their way when the run ended belong to it too, so they are waited for
        // before the run is stored.
        run += drain();
        m_total += run;
        (side == Side::Kestrune ? m_kestrune : m_widget).push_back(run);
    }

    // Per side, without the warm-up run.
    const std::vector<Take>& kestruneRuns() const { return m_kestrune; }
    const std::vector<Take>& widgetRuns() const { return m_widget; }
    // Includes the warm-up runs and what came between runs, so it can exceed the sum of both
    // sides.
    const Take& total() const { return m_total; }

private:
    // Each answer is expected to hold only what is new since the previous call: drain() adds the
    // answers up and waits for empty ones. A failed call throws, since a missing answer would
    // otherwise pass for silence.
    Take take()
    {
        const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.kestrune.BenchScreenReader"),
            QStringLiteral("/org/kestrune/BenchScreenReader"),
            QStringLiteral("org.kestrune.BenchScreenReader"), QStringLiteral("TakeCounts")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            throw BenchError("the screen reader's stand-in did not answer: " +
                             reply.errorMessage().toStdString());
        const QVariantMap counts = qdbus_cast<QVariantMap>(reply.arguments().first());
        Take result;
        // The nested map arrives still packed as a D-Bus argument, so it needs a cast of its own.
        const QVariantMap events = qdbus_cast<QVariantMap>(counts.value(QStringLiteral("events")));
        for (auto i = events.begin(); i != events.end(); ++i)
            result.events.insert(i.key(), i.value().toDouble());
        result.textCharacters = counts.value(QStringLiteral("text characters")).toDouble();
        result.worstAnswerMs = counts.value(QStringLiteral("worst answer ms")).toDouble();
        return result;
    }

    // Until nothing new comes for a while.
    Take drain()
    {
        Take all;
        // Three empty answers in a row, about 300 ms of silence, end the wait; any event sets the
        // count back to 0. The limit of 300 polls, some 30 s, keeps a window that never falls
        // silent from holding the bench here. The events are gathered either way.
        for (int quiet = 0, polls = 0; quiet < QuietPolls && polls < 300; ++polls) {
            settle(PollIntervalMs);
            const Take more = take();
            quiet = more.events.isEmpty() ? quiet + 1 : 0;
            all += more;
        }
        return all;
    }

    QDBusConnection m_bus;
    std::vector<Take> m_kestrune;
    std::vector<Take> m_widget;
    Take m_total;
};

// The kinds are collected over all runs first, so that a run without a given kind counts as 0
// instead of being left out: counts of 4, none and 6 are sorted as 0, 4, 6 and give 4.
EventCounts medianPerRun(const std::vector<Take>& runs)
{
    EventCounts kinds;
    for (const Take& run : runs) {
        for (auto i = run.events.begin(); i != run.events.end(); ++i)
            kinds.insert(i.key(), 0);
    }
    for (auto i = kinds.begin(); i != kinds.end(); ++i) {
        std::vector<double> counts;
        for (const Take& run : runs)
            counts.push_back(run.events.value(i.key()));
        i.value() = median(counts);
    }
    return kinds;
}

QString joined(const std::vector<double>& values)
{
    QStringList text;
    for (double value : values)
        text.append(QString::number(value, 'f', 2));
    return text.join(QLatin1Char(' '));
}

// Written as kind=count, the form events() reads back. A kind must hold no space, because spaces
// separate the words of a line.
QString joined(const EventCounts& events)
{
    QStringList text;
    for (auto i = events.begin(); i != events.end(); ++i)
        text.append(i.key() + QLatin1Char('=') + QString::number(i.value()));
    return text.join(QLatin1Char(' '));
}

std::vector<double> numbers(const QStringList& words)
{
    std::vector<double> values;
    for (const QString& word : words)
        values.push_back(word.toDouble());
    return values;
}

// Splits at the last equals sign, so a kind may contain one itself: "a=b=3" gives the kind "a=b"
// with a count of 3.
EventCounts events(const QStringList& words)
{
    EventCounts counts;
    for (const QString& word : words)
        counts.insert(word.section(QLatin1Char('='), 0, -2),
                      word.section(QLatin1Char('='), -1).toDouble());
    return counts;
}

} // namespace

int runAccessibleCapture(const QString& accessibilityAddress, int pairs, qint64 floodBytes)
{
    // The bridge comes up once it has reached the accessibility bus; by then it knows what
    // the listener registered for.
    const QDeadlineTimer deadline(BridgeTimeoutMs);
    // settle() runs the event loop, without which the bridge could not finish connecting.
    while (!QAccessible::isActive() && !deadline.hasExpired())
        settle(50);
    if (!QAccessible::isActive())
        throw BenchError("the accessibility bridge did not come up");

    // Made before the window, so what showing it causes is drained by the first beforeRun() and
    // reaches only the total.
    ScreenReaderWatch watch(accessibilityAddress);
    TForm1 form;
    form.showCentred();
    settle(200);
    const CaptureSamples capture = measureCaptureThroughput(form, pairs, floodBytes, &watch);

    // The watcher is called for the warm-up pair as well, while the times come back without it.
    // With 5 pairs each side has 6 takes here, and dropping the first lines them up with the 5
    // times. The warm-up has always run by now, or the measurement would have thrown, so there is
    // a first element to skip.
    std::vector<Take> kestrune(watch.kestruneRuns().begin() + 1, watch.kestruneRuns().end());
    std::vector<Take> widget(watch.widgetRuns().begin() + 1, watch.widgetRuns().end());
    std::vector<double> answers;
    std::vector<double> kestruneText;
    std::vector<double> widgetText;
    for (const Take& run : kestrune) {
        answers.push_back(run.worstAnswerMs);
        kestruneText.push_back(run.textCharacters);
    }
    for (const Take& run : widget)
        widgetText.push_back(run.textCharacters);

    // Standard output carries the figures to the parent. The order of the lines is free, as they
    // are recognised by name, and the stream is flushed when it goes out of scope.
    QTextStream out(stdout);
    out << "kestrune-ms " << joined(capture.ms.a) << '\n'
        << "widget-ms " << joined(capture.ms.b) << '\n'
        << "delay-ms " << joined(capture.worstEventDelayMs) << '\n'
        << "answer-ms " << joined(answers) << '\n'
        << "bytes " << capture.bytes << '\n'
        << "kestrune-text " << QString::number(median(kestruneText), 'f', 0) << '\n'
        << "widget-text " << QString::number(median(widgetText), 'f', 0) << '\n'
        << "kestrune-events " << joined(medianPerRun(kestrune)) << '\n'
        << "widget-events " << joined(medianPerRun(widget)) << '\n'
        << "all-events " << joined(watch.total().events) << '\n';
    return 0;
}

AccessibleCaptureFigures measureCaptureWithScreenReader(int pairs, qint64 floodBytes)
{
    // Declared before the child process, so it is destroyed after it and the buses outlast their
    // user.
    ScreenReaderBus bus;
    QProcess child;
    child.setProcessEnvironment(bus.environment());
    // The child's error messages go straight to the bench's own error output, which keeps them out
    // of the figures.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--accessible-flood"), bus.accessibilityAddress(),
                 QString::number(pairs), QString::number(floodBytes)});
    // The time limit is passed explicitly because Qt's default of 30 seconds is far too short for
    // a series of floods. A child that cannot be started also ends up here.
    if (!child.waitForFinished(int(std::chrono::milliseconds(ChildTimeout).count())) ||
        child.exitCode() != 0)
        throw BenchError("the flood with the accessibility bridge on failed");

    AccessibleCaptureFigures figures;
    const QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // The text after the final line break yields no words and is skipped. Lines with an
        // unknown name are ignored, and figures read from a single word are set only when that
        // word is there.
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString name = words.takeFirst();
        if (name == QLatin1String("kestrune-ms"))
            figures.capture.ms.a = numbers(words);
        else if (name == QLatin1String("widget-ms"))
            figures.capture.ms.b = numbers(words);
        else if (name == QLatin1String("delay-ms"))
            figures.capture.worstEventDelayMs = numbers(words);
        else if (name == QLatin1String("answer-ms"))
            figures.worstAnswerMs = numbers(words);
        else if (name == QLatin1String("bytes") && !words.isEmpty())
            figures.capture.bytes = words.first().toLongLong();
        else if (name == QLatin1String("kestrune-text") && !words.isEmpty())
            figures.kestruneTextPerRun = words.first().toDouble();
        else if (name == QLatin1String("widget-text") && !words.isEmpty())
            figures.widgetTextPerRun = words.first().toDouble();
        else if (name == QLatin1String("kestrune-events"))
            figures.kestruneEventsPerRun = events(words);
        else if (name == QLatin1String("widget-events"))
            figures.widgetEventsPerRun = events(words);
        else if (name == QLatin1String("all-events"))
            figures.allEvents = events(words);
    }
    // Without the text events the figure would be figure 2 again.
    if (figures.capture.ms.a.empty() || figures.kestruneEventsPerRun.value(TextInserted) < 1 ||
        figures.widgetEventsPerRun.value(TextInserted) < 1)
        throw BenchError("the listener took in no text events: the bridge was not sending them");
    return figures;
}
