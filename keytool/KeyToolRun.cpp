#include "KeyToolRun.h"

#include "CapturedRun.h"
#include "ClassDataArchive.h"
#include "CommandLineCharset.h"
#include "JavaLauncherVersion.h"

#include <QDir>
#include <QFileInfo>

namespace {

GenerateReport refused(GenerateStatus status, const QString& detail)
{
    GenerateReport report;
    report.status = status;
    report.detail = detail;
    return report;
}

} // namespace

KeyToolRun::KeyToolRun(QObject* parent) : QObject(parent) {}

KeyToolRun::~KeyToolRun() = default;

bool KeyToolRun::isRunning() const
{
    return m_child != nullptr;
}

std::optional<GenerateReport> KeyToolRun::start(const QString& jarPath, const QString& password)
{
    stop(); // the running child and everything it would still deliver
    m_password = password;

    // A folder or a pipe would make Java fail, or wait forever for data.
    if (!QFileInfo(jarPath).isFile())
        return refused(GenerateStatus::PathNotAFile, jarPath);
    // Java splits the class path at the separator: "/a:b/druid.jar" would run "/a", if that
    // exists, and hand it the password.
    if (jarPath.contains(QDir::listSeparator()))
        return refused(GenerateStatus::PathHasSeparator, jarPath);
    if (!commandLineCarries(m_password))
        return refused(GenerateStatus::ArgumentNotCarried, QStringLiteral("密码"));
    if (!commandLineCarries(jarPath))
        return refused(GenerateStatus::ArgumentNotCarried, QStringLiteral("jar 路径"));

    const std::optional<FoundJava> java = javaToRun();
    m_launch = KeyToolLaunch{
        .jarPath = jarPath, .launcher = java ? java->launcher : QString(), .java = java};
    m_pressArchive = archiveFor(m_launch);
    const KeyToolCommand command = makeKeyToolCommand(
        jarPath, m_password, m_launch.launcher,
        m_pressArchive->usesArchive() ? m_pressArchive->jvmOptions() : QStringList());
    m_launch.passwordVisibleToOthers = command.passwordVisibleToOthers;
    startChild(command);
    return std::nullopt;
}

void KeyToolRun::stop()
{
    m_child.reset();
    m_pressArchive.reset();
    m_standardOutput.clear();
}

void KeyToolRun::setJavaSearchRoots(const JavaSearchRoots& roots)
{
    m_javaSearchRoots = roots;
}

std::optional<FoundJava> KeyToolRun::javaToRun() const
{
    // At the press, not at start-up: a Java installed meanwhile is found, and a window that is
    // never used to generate never looks.
    return findJava(m_javaSearchRoots ? *m_javaSearchRoots : JavaSearchRoots::ofThisSystem());
}

std::unique_ptr<ClassDataArchive> KeyToolRun::archiveFor(const KeyToolLaunch& launch)
{
    // The archive's path rides on the command line too: without a way to carry it, no archive.
    const QString archives = ClassDataArchive::defaultFolder();
    return std::make_unique<ClassDataArchive>(
        commandLineCarries(archives) ? archives : QString(), launch.jarPath, launch.launcher,
        launch.launcher.isEmpty() ? 0 : javaFeatureVersion(launch.launcher));
}

void KeyToolRun::startChild(const KeyToolCommand& command)
{
    m_child.reset(new CapturedRun(this));
    connect(m_child.get(), &CapturedRun::ended, this, &KeyToolRun::onChildEnded);
    m_child->start(command, [this](const QString& piece) {
        m_standardOutput.append(piece);
        emit output(piece);
    });
}

void KeyToolRun::onChildEnded(RunOutcome outcome)
{
    // This is called from inside the child's own signal: let go of it now and free it once
    // control is back in the event loop. Whoever hears of the end may start the next run.
    CapturedRun* child = m_child.release();
    child->deleteLater();

    if (outcome != RunOutcome::Finished && outcome != RunOutcome::OutputLimitReached) {
        m_pressArchive.reset();
        GenerateReport failure;
        failure.status = outcome == RunOutcome::PipeFailed ? GenerateStatus::PipeFailed
                         : m_launch.launcher.isEmpty()     ? GenerateStatus::JavaNotFound
                                                           : GenerateStatus::ProcessFailed;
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
    RunVerdict verdict = judgeRun(run, m_password);
    verdict.report.passwordWasVisible = m_launch.passwordVisibleToOthers;

    const bool verified = verdict.report.status == GenerateStatus::Verified;
    const bool archiveMissing = !m_pressArchive->usesArchive();
    m_pressArchive->runEnded(verified);
    m_pressArchive.reset();
    if (archiveMissing && verified)
        writeArchive();
    emit ended(verdict, run.errorOutput);
}

void KeyToolRun::writeArchive()
{
    if (m_archiveWriter)
        return; // one is on its way; a later press writes another if it is still missing
    m_archiveBeingWritten = archiveFor(m_launch);
    if (m_archiveBeingWritten->usesArchive() || m_archiveBeingWritten->jvmOptions().isEmpty()) {
        m_archiveBeingWritten.reset();
        return;
    }
    // The tool's own work, with a password of no worth: the classes it loads are the ones a
    // press needs. Its output goes nowhere.
    m_archiveWriter.reset(new CapturedRun(this));
    connect(m_archiveWriter.get(), &CapturedRun::ended, this, [this](RunOutcome outcome) {
        CapturedRun* writer = m_archiveWriter.release();
        writer->deleteLater();
        m_archiveBeingWritten->runEnded(outcome == RunOutcome::Finished && !writer->crashed() &&
                                        writer->exitCode() == 0);
        m_archiveBeingWritten.reset();
    });
    m_archiveWriter->start(makeKeyToolCommand(m_launch.jarPath, QStringLiteral("kestrune"),
                                              m_launch.launcher,
                                              m_archiveBeingWritten->jvmOptions()),
                           [](const QString&) {});
}
