#include "GenerateCommand.h"

#include "CapturedRun.h"
#include "CommandLineCharset.h"
#include "JavaLauncherVersion.h"
#include "KeyToolCommand.h"
#include "PaneOutput.h"
#include "RunVerdict.h"
#include "style/StyleColours.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

namespace {

const char EmptyPathMessage[] = "请先指定druid-xxxx.jar 文件路径";
const char PipeFailedMessage[] = "Can not create pipe!";
const char ProcessFailedMessage[] = "can not create process";

// A long value shows from its start, and a field never cuts a value short.
void showValue(QLineEdit* field, const QString& value)
{
    if (field->maxLength() < value.size())
        field->setMaxLength(int(value.size()));
    field->setText(value);
    field->setCursorPosition(0);
}

GenerateReport notRun(GenerateStatus status, const QString& detail)
{
    GenerateReport report;
    report.status = status;
    report.detail = detail;
    return report;
}

} // namespace

GenerateCommand::GenerateCommand(const GenerateFields& fields, MessageSink showMessage,
                                 QObject* parent)
    : QObject(parent), m_fields(fields), m_showMessage(std::move(showMessage)),
      m_output(new PaneOutput(fields.pane, this))
{
    connect(m_output, &PaneOutput::drained, this, [this] {
        if (m_finishing)
            conclude();
    });
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this,
            [this] { emit statusChanged(runningStatusText(int(m_runTime.elapsed() / 1000))); });
}

// Destroying a run stops its child at once: no key tool outlives the window.
GenerateCommand::~GenerateCommand() = default;

bool GenerateCommand::isRunning() const
{
    return m_run != nullptr || m_finishing;
}

void GenerateCommand::start()
{
    const QString jarPath = m_fields.jarPath->text();
    if (jarPath.isEmpty()) {
        m_showMessage(QString::fromUtf8(EmptyPathMessage));
        return;
    }
    const bool wasRunning = isRunning();
    dropRun(); // the running child and everything it would still deliver
    m_fields.pane->clear();
    m_password = m_fields.password->text();

    // A folder or a pipe would make Java fail, or wait forever for data.
    if (!QFileInfo(jarPath).isFile()) {
        endWithoutRun(notRun(GenerateStatus::PathNotAFile, jarPath), wasRunning);
        return;
    }
    // Java splits the class path at the separator: "/a:b/druid.jar" would run "/a", if that
    // exists, and hand it the password.
    if (jarPath.contains(QDir::listSeparator())) {
        endWithoutRun(notRun(GenerateStatus::PathHasSeparator, jarPath), wasRunning);
        m_showMessage(pathSeparatorMessage());
        return;
    }
    if (!commandLineCarries(m_password)) {
        endWithoutRun(notRun(GenerateStatus::ArgumentNotCarried, QStringLiteral("密码")),
                      wasRunning);
        return;
    }
    if (!commandLineCarries(jarPath)) {
        endWithoutRun(notRun(GenerateStatus::ArgumentNotCarried, QStringLiteral("jar 路径")),
                      wasRunning);
        return;
    }

    // A press only maps an archive that is there; writing one at the JVM's exit would make
    // the user wait for it, so that is left to a run of its own afterwards (makeArchive).
    const QString launcher = findJavaLauncher();
    m_archive = archiveFor(jarPath, launcher);
    m_jarPath = jarPath;
    m_launcher = launcher;
    const KeyToolCommand command =
        BuildCommandLine(jarPath, m_password, launcher,
                         m_archive->usesArchive() ? m_archive->jvmOptions() : QStringList());
    m_javaMissing = command.program.isEmpty();
    m_passwordVisible = command.passwordVisibleToOthers;
    m_run.reset(new CapturedRun(this));
    connect(m_run.get(), &CapturedRun::ended, this, &GenerateCommand::onEnded);
    m_run->RunCaptured(command, [this](const QString& chunk) {
        m_standardOutput.append(chunk);
        m_output->append(chunk);
    });
    m_runTime.start();
    m_clock.start();
    emit statusChanged(runningStatusText(0));
    if (!wasRunning)
        emit runningChanged(true);
}

void GenerateCommand::stop()
{
    if (!isRunning())
        return;
    dropRun();
    emit statusChanged(QString());
    emit runningChanged(false);
}

void GenerateCommand::dropRun()
{
    m_run.reset();
    m_archive.reset();
    m_clock.stop();
    m_output->discard();
    m_finishing = false;
    m_standardOutput.clear();
    m_errorOutput.clear();
    m_outputLimitReached = 0;
}

void GenerateCommand::endWithoutRun(const GenerateReport& report, bool wasRunning)
{
    m_output->appendNow(statusText(report) + QLatin1Char('\n'));
    if (wasRunning)
        emit runningChanged(false);
    this->report(report);
}

void GenerateCommand::onEnded(RunOutcome outcome)
{
    // This is called from inside the run's own signal: let go of the run now and free it
    // once control is back in the event loop.
    CapturedRun* ended = m_run.release();
    ended->deleteLater();
    m_clock.stop();

    if (outcome == RunOutcome::Finished || outcome == RunOutcome::OutputLimitReached) {
        // The values are judged once the last of the output is in the pane.
        m_errorOutput = ended->errorOutput();
        m_exitCode = ended->exitCode();
        m_crashed = ended->crashed();
        m_outputLimitReached = outcome == RunOutcome::OutputLimitReached ? ended->outputLimit() : 0;
        m_finishing = true;
        if (!m_output->hasPending())
            conclude();
        return;
    }
    m_archive.reset();
    emit runningChanged(false);
    GenerateReport failure;
    failure.status = outcome == RunOutcome::PipeFailed ? GenerateStatus::PipeFailed
                     : m_javaMissing                   ? GenerateStatus::JavaNotFound
                                                       : GenerateStatus::ProcessFailed;
    emit statusChanged(statusText(failure));
    // A message box runs a nested event loop, in which a new press may start the next run.
    m_showMessage(QString::fromLatin1(outcome == RunOutcome::PipeFailed ? PipeFailedMessage
                                                                        : ProcessFailedMessage));
    emit done(failure);
}

std::unique_ptr<ClassDataArchive> GenerateCommand::archiveFor(const QString& jarPath,
                                                              const QString& launcher)
{
    // The archive's path rides on the command line too: without a way to carry it, no archive.
    const QString archives = ClassDataArchive::defaultFolder();
    return std::make_unique<ClassDataArchive>(
        commandLineCarries(archives) ? archives : QString(), jarPath, launcher,
        launcher.isEmpty() ? 0 : javaFeatureVersion(launcher));
}

void GenerateCommand::makeArchive()
{
    if (m_archiveMaker)
        return; // one is on its way; a later press makes another if it is still missing
    m_makerArchive = archiveFor(m_jarPath, m_launcher);
    if (m_makerArchive->usesArchive() || m_makerArchive->jvmOptions().isEmpty()) {
        m_makerArchive.reset();
        return;
    }
    // The tool's own work, with a password of no worth: the classes it loads are the ones a
    // press needs. Its output goes nowhere.
    m_archiveMaker.reset(new CapturedRun(this));
    connect(m_archiveMaker.get(), &CapturedRun::ended, this, [this](RunOutcome outcome) {
        CapturedRun* ended = m_archiveMaker.release();
        ended->deleteLater();
        m_makerArchive->runEnded(outcome == RunOutcome::Finished && !ended->crashed() &&
                                 ended->exitCode() == 0);
        m_makerArchive.reset();
    });
    m_archiveMaker->RunCaptured(BuildCommandLine(m_jarPath, QStringLiteral("kestrune"), m_launcher,
                                                 m_makerArchive->jvmOptions()),
                                [](const QString&) {});
}

void GenerateCommand::conclude()
{
    m_finishing = false;
    const RunVerdict verdict = judgeRun({.exitCode = m_exitCode,
                                         .crashed = m_crashed,
                                         .outputLimitReached = m_outputLimitReached,
                                         .standardOutput = m_standardOutput.text(),
                                         .errorOutput = m_errorOutput},
                                        m_password);
    GenerateReport result = verdict.report;
    result.passwordWasVisible = m_passwordVisible;
    const ExtractedValues& values = verdict.values;
    if (m_archive) {
        const bool archiveMissing = !m_archive->usesArchive();
        m_archive->runEnded(result.status == GenerateStatus::Verified);
        m_archive.reset();
        if (archiveMissing && result.status == GenerateStatus::Verified)
            makeArchive();
    }
    if (result.status == GenerateStatus::Verified) {
        // Only a set that belongs together reaches the fields, and all of it at once.
        showValue(m_fields.privateKey, *values.privateKey);
        showValue(m_fields.publicKey, *values.publicKey);
        showValue(m_fields.encryptedPassword, *values.password);
        emit valuesAccepted(*values.privateKey, *values.publicKey, *values.password);
    }
    if (result.status == GenerateStatus::OutputTooLarge)
        m_output->appendNow(QLatin1Char('\n') + statusText(result) + QLatin1Char('\n'));
    showErrorOutput(result.status != GenerateStatus::Verified);
    m_standardOutput.clear();
    emit runningChanged(false);
    report(result);
}

void GenerateCommand::showErrorOutput(bool keepInView)
{
    if (m_errorOutput.isEmpty())
        return;
    QTextDocument* document = m_fields.pane->document();
    const bool needsBreak = !document->lastBlock().text().isEmpty();
    const int firstErrorLine = document->blockCount() - 1 + (needsBreak ? 1 : 0);
    QTextCharFormat errorFormat;
    // The tool's errors stand apart from its output in the pane.
    errorFormat.setForeground(StyleColours::sapphireKamri().colour(StyleColour::ErrorText));
    m_output->appendNow(needsBreak ? QLatin1Char('\n') + m_errorOutput : m_errorOutput,
                        errorFormat);
    m_errorOutput.clear();
    if (keepInView) {
        // Without wrapping, the pane scrolls a line at a time: the error's headline goes to
        // the top, not its stack trace's last frame.
        m_fields.pane->verticalScrollBar()->setValue(firstErrorLine);
        m_fields.pane->horizontalScrollBar()->setValue(0);
    }
}

void GenerateCommand::report(const GenerateReport& report)
{
    emit statusChanged(statusText(report));
    emit done(report);
}
