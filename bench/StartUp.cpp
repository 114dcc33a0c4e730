#include "StartUp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr auto ShowTimeout = 30s;
// Left alone this long once shown, so that work the program does right after its first
// frame counts towards its peak memory too.
constexpr auto SettleTime = 300ms;

// Peak resident memory of a running process in KiB (Linux only), or -1.
long long peakResidentKiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Watches the X server for new top-level windows: when one is mapped and when it is first
// drawn into. Drawing is seen through DAMAGE, set up as soon as the window is created, so
// the first frame cannot slip past unseen.
class WindowWatch
{
public:
    WindowWatch()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            throw BenchError("cannot open the X display (run under Xvfb: scripts/bench.sh)");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;

        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            throw BenchError("the X server has no DAMAGE extension");
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(
            m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));

        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        m_pidAtom = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(atom);

        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~WindowWatch() { xcb_disconnect(m_connection); }

    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    struct Seen
    {
        Clock::time_point mapped;
        Clock::time_point drawn;
    };

    // Waits for a window of process pid to be mapped and drawn into.
    std::optional<Seen> waitForWindow(pid_t pid)
    {
        const Clock::time_point deadline = Clock::now() + ShowTimeout;
        std::optional<Clock::time_point> mapped;
        xcb_window_t window = XCB_WINDOW_NONE;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const Clock::time_point at = Clock::now();
                std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    watchDrawing(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
                } else if (type == XCB_MAP_NOTIFY && !mapped) {
                    const xcb_window_t w = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                    if (ownerPid(w) == pid) {
                        mapped = at;
                        window = w;
                    }
                } else if (type == m_damageEvent && mapped) {
                    if (reinterpret_cast<xcb_damage_notify_event_t*>(event)->drawable == window)
                        return Seen{*mapped, at};
                }
            }
            if (xcb_connection_has_error(m_connection))
                throw BenchError("lost the X display");
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= 0ms)
                return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()));
        }
    }

private:
    void watchDrawing(xcb_window_t window)
    {
        const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(m_connection); // the server frees it with the window
    }

    pid_t ownerPid(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
        std::free(reply);
        return pid;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    uint8_t m_damageEvent = 0;
};

struct Launch
{
    double shownMs = 0;
    double mappedMs = 0;
    double peakMiB = 0;
};

// Starts program (with option, if any) with a runtime folder of its own (Kestrune lets one
// copy run per folder), times it until its window is shown, then ends it.
Launch launch(WindowWatch& watch, const char* program, const char* option)
{
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/kestrune-bench-XXXXXX"));
    if (!runtime.isValid())
        throw BenchError("cannot make a runtime folder");
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "XDG_RUNTIME_DIR=", 16) != 0)
            variables.emplace_back(*entry);
    }
    variables.push_back("XDG_RUNTIME_DIR=" + runtime.path().toStdString());
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    // What the program says goes to a log, shown only when it failed to come up.
    const std::string log = runtime.filePath(QStringLiteral("output.log")).toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    char* argv[] = {const_cast<char*>(program), const_cast<char*>(option), nullptr};
    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const int failed = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw BenchError(std::string("cannot start ") + program);

    const auto seen = watch.waitForWindow(pid);
    long long peakKiB = -1;
    if (seen) {
        std::this_thread::sleep_for(SettleTime);
        peakKiB = peakResidentKiB(pid);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    if (!seen || peakKiB < 0) {
        QFile output(QString::fromStdString(log));
        output.open(QIODevice::ReadOnly);
        throw BenchError(std::string(program) + (option ? std::string(" ") + option : "") +
                         " showed no window; it said:\n" + output.readAll().toStdString());
    }
    return Launch{toMs(seen->drawn - start), toMs(seen->mapped - start), peakKiB / 1024.0};
}

} // namespace

StartUpSamples measureStartUp(int rounds)
{
    WindowWatch watch;
    StartUpSamples samples;
    std::vector<double> textMappedMs; // taken, not reported

    struct Program
    {
        const char* path;
        const char* option;
        std::vector<double>* shownMs;
        std::vector<double>* mappedMs;
        std::vector<double>* peakMiB;
    };
    const Program programs[] = {
        {KESTRUNE_BINARY, nullptr, &samples.shownMs.a, &samples.mappedMs.a, &samples.peakMiB.a},
        {BARE_WINDOW, nullptr, &samples.shownMs.b, &samples.mappedMs.b, &samples.peakMiB.b},
        {BARE_WINDOW, "--chinese-text", &samples.textShownMs, &textMappedMs, &samples.textPeakMiB},
    };
    const int count = static_cast<int>(std::size(programs));

    // Round r starts with program r % 3: each program takes each place in turn, so load that
    // rises or falls within a round favours none of them. Round 0 is the warm-up (files and
    // fonts into the page cache); its samples are dropped.
    for (int round = 0; round <= rounds; ++round) {
        for (int i = 0; i < count; ++i) {
            const Program& program = programs[(round + i) % count];
            const Launch launched = launch(watch, program.path, program.option);
            if (round == 0)
                continue;
            program.shownMs->push_back(launched.shownMs);
            program.mappedMs->push_back(launched.mappedMs);
            program.peakMiB->push_back(launched.peakMiB);
        }
    }
    return samples;
}
