#include "KeyToolRun.h"

#include "CapturedRun.h"
#include "CommandLineCharset.h"
#include "LauncherClass.h"
#include "SecretMemory.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

GenerateReport refused(GenerateStatus status, const QString& detail)
{
    GenerateReport report;
    report.status = status;
    report.detail = detail;
    return report;
}

} // namespace

KeyToolRun::KeyToolRun(QObject* parent) : QObject(parent)
{
    // The next press finds a JVM for the jar as it is now.
    connect(&m_reserve, &KeyToolReserve::jarChanged, this, &KeyToolRun::prepare);
    connect(&m_reserve, &KeyToolReserve::died, this,
            [this](const QString& jarPath) { replaceDeadReserve(jarPath, false); });
}

KeyToolRun::~KeyToolRun()
{
    wipe(m_password);
}

bool KeyToolRun::isRunning() const
{
    return m_child != nullptr;
}

void KeyToolRun::setJavaSearchRoots(const JavaSearchRoots& roots)
{
    m_javaSearchRoots = roots;
}

std::optional<FoundJava> KeyToolRun::javaToRun() const
{
    // At the press (or once a jar is named), not at start-up: a Java installed meanwhile is
    // found, and a window that is never used to generate never looks.
    return findJava(m_javaSearchRoots ? *m_javaSearchRoots : JavaSearchRoots::ofThisSystem());
}

std::variant<KeyToolRun::PlannedRun, GenerateReport>
KeyToolRun::planFor(const QString& jarPath) const
{
    // A folder or a pipe would make Java fail, or wait forever for data.
    if (!QFileInfo(jarPath).isFile())
        return refused(GenerateStatus::PathNotAFile, jarPath);
    // Java splits the class path at the separator: "/a:b/druid.jar" would load classes from
    // "/a", if that exists, and hand them the password.
    if (jarPath.contains(QDir::listSeparator()))
        return refused(GenerateStatus::PathHasSeparator, jarPath);
    if (!commandLineCarries(jarPath))
        return refused(GenerateStatus::ArgumentNotCarried, QStringLiteral("jar 路径"));

    PlannedRun planned;
    const std::optional<FoundJava> java = javaToRun();
    planned.launch = KeyToolLaunch{.jarPath = jarPath, .java = java};
    if (!java)
        return planned; // reported from the event loop, as a start that failed
    const LauncherPlacement placement =
        placeLauncherClass(m_launcherFolder ? *m_launcherFolder : defaultLauncherFolder());
    if (placement.folder.isEmpty())
        return refused(GenerateStatus::LauncherUnavailable, placement.problem);
    if (placement.folder.contains(QDir::listSeparator()) || !commandLineCarries(placement.folder))
        return refused(
            GenerateStatus::LauncherUnavailable,
            QStringLiteral("启动类所在的路径无法放进 Java 的类路径：%1").arg(placement.folder));
    planned.command = makeKeyToolCommand(jarPath, placement.folder, java->launcher);
    return planned;
}

void KeyToolRun::prepare(const QString& jarPath)
{
    m_reserveReplaced = false;
    warmUpReserve(jarPath);
}

void KeyToolRun::warmUpReserve(const QString& jarPath)
{
    m_reserveOrders.outdate();
    const auto planned = planFor(jarPath);
    if (const PlannedRun* run = std::get_if<PlannedRun>(&planned);
        run && !run->command.program.isEmpty())
        m_reserve.warmUp(reserveKeyFor(run->command, jarPath));
    else
        m_reserve.clear();
}

std::optional<GenerateReport> KeyToolRun::start(const QString& jarPath, const QString& password)
{
    stop(); // the running child and everything it would still deliver

    auto planned = planFor(jarPath);
    if (GenerateReport* refusal = std::get_if<GenerateReport>(&planned))
        return *refusal;
    // Storage of its own, which nothing else holds when it is overwritten.
    m_password = unsharedCopy(password);
    PlannedRun& run = std::get<PlannedRun>(planned);
    m_launch = run.launch;
    m_command = run.command;

    if (m_command.program.isEmpty()) {
        startChild(m_command); // reports the missing Java from the event loop
        return std::nullopt;
    }
    QString outputSoFar;
    if (CapturedRun* waiting =
            m_reserve.take(reserveKeyFor(m_command, jarPath), this, &outputSoFar)) {
        adopt(waiting);
        m_childFromReserve = true;
        // What it wrote while it waited is the run's too, ahead of the rest, but no signal
        // comes from inside this call.
        if (!outputSoFar.isEmpty())
            m_runs.later(this, [this, outputSoFar] { deliver(outputSoFar); });
    } else {
        startChild(m_command);
    }
    m_child->writeInput(launcherInput(m_password));
    return std::nullopt;
}

void KeyToolRun::stop()
{
    m_runs.outdate();
    m_reserveOrders.outdate();
    delete std::exchange(m_child, nullptr);
    m_childFromReserve = false;
    m_standardOutput.clear();
    wipe(m_password);
}

void KeyToolRun::endChildren()
{
    stop(); // also keeps a run that ended just now from putting the next JVM in reserve
    m_reserve.clear();
}

void KeyToolRun::replaceDeadReserve(const QString& jarPath, bool takenByThePress)
{
    // Killed just before the press, before the event loop saw it: it took the password and
    // said nothing. That costs the press time, never its result.
    if (takenByThePress) {
        startChild(m_command);
        m_child->writeInput(launcherInput(m_password));
        return;
    }
    // Died while it waited: started again once, unless a jar was named or a press made
    // meanwhile; after that the next press starts its own JVM.
    if (std::exchange(m_reserveReplaced, true))
        return;
    m_reserveOrders.later(this, [this, jarPath] { warmUpReserve(jarPath); });
}

void KeyToolRun::startChild(const KeyToolCommand& command)
{
    m_childFromReserve = false;
    m_child = new CapturedRun(this);
    connect(m_child, &CapturedRun::ended, this, &KeyToolRun::onChildEnded);
    m_child->start(command, [this](const QString& piece) { deliver(piece); });
}

void KeyToolRun::adopt(CapturedRun* run)
{
    m_child = run;
    connect(m_child, &CapturedRun::ended, this, &KeyToolRun::onChildEnded);
    m_child->setChunkSink([this](const QString& piece) { deliver(piece); });
}

void KeyToolRun::deliver(const QString& piece)
{
    m_standardOutput.append(piece);
    emit output(piece);
}

void KeyToolRun::onChildEnded(RunOutcome outcome)
{
    // This is called from inside the child's own signal: let go of it now and free it once
    // control is back in the event loop. Whoever hears of the end may start the next run.
    CapturedRun* child = std::exchange(m_child, nullptr);
    disconnect(child, nullptr, this, nullptr);
    child->deleteLater();
    m_runs.outdate();

    if (std::exchange(m_childFromReserve, false) && outcome == RunOutcome::Finished &&
        child->bytesReceived() == 0 && (child->crashed() || child->exitCode() != 0)) {
        replaceDeadReserve(m_launch.jarPath, true);
        return;
    }

    // The next press finds a JVM waiting, unless a jar was named or a press made meanwhile.
    m_reserveOrders.later(this, [this, jarPath = m_launch.jarPath] { prepare(jarPath); });

    if (outcome != RunOutcome::Finished && outcome != RunOutcome::OutputLimitReached) {
        GenerateReport failure;
        failure.status = outcome == RunOutcome::PipeFailed ? GenerateStatus::PipeFailed
                         : !m_launch.java                  ? GenerateStatus::JavaNotFound
                                                           : GenerateStatus::ProcessFailed;
        m_standardOutput.clear();
        wipe(m_password);
        emit notStarted(failure);
        return;
    }

    const EndedRun run{
        .exitCode = child->exitCode(),
        .crashed = child->crashed(),
        .stoppedAtBytes = outcome == RunOutcome::OutputLimitReached ? child->outputLimit() : 0,
        .standardOutput = m_standardOutput.text(),
        .errorOutput = child->errorOutput(),
    };
    m_standardOutput.clear();
    const RunVerdict verdict = judgeRun(run, m_password);
    // Before the outcome is told: whoever hears it may start the next press.
    wipe(m_password);
    emit ended(verdict, run.errorOutput);
}
