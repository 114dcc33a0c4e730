#include "KeyToolReserve.h"

#include "CapturedRun.h"

#include <QFileInfo>
#include <QProcessEnvironment>

#include <utility>

namespace {

QString fileState(const QString& path)
{
    const QFileInfo info(path);
    // The change time moves whenever the file's content or inode changes, also when a copy
    // keeps the size and modification time.
    return QStringLiteral("%1\n%2\n%3\n%4")
        .arg(info.absoluteFilePath())
        .arg(info.exists() ? info.size() : -1)
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch());
}

} // namespace

ReserveKey reserveKeyFor(const KeyToolCommand& command, const QString& jarPath)
{
    return ReserveKey{
        .command = command,
        .fileStates = {fileState(jarPath), fileState(command.program)},
        .environment = QProcessEnvironment::systemEnvironment().toStringList(),
    };
}

KeyToolReserve::KeyToolReserve(QObject* parent) : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(DefaultIdleTime);
    connect(&m_idle, &QTimer::timeout, this, &KeyToolReserve::clear);
}

KeyToolReserve::~KeyToolReserve() = default;

qint64 KeyToolReserve::processId() const
{
    return m_waiting ? m_waiting->processId() : 0;
}

void KeyToolReserve::prepare(const ReserveKey& key)
{
    if (m_waiting && key == m_key)
        return;
    if (key != m_key)
        m_restarted = false;
    m_key = key;
    start();
}

void KeyToolReserve::start()
{
    ++m_epoch;
    m_waiting.reset(); // kills one started for another key
    m_outputSoFar.clear();
    m_waiting = std::make_unique<CapturedRun>();
    connect(m_waiting.get(), &CapturedRun::ended, this, &KeyToolReserve::onEndedWhileWaiting);
    m_waiting->start(m_key.command, [this](const QString& piece) { m_outputSoFar += piece; });
    m_idle.start();
}

void KeyToolReserve::onEndedWhileWaiting()
{
    // Called from inside the run's own signal: free it from the event loop.
    m_waiting.release()->deleteLater();
    m_idle.stop();
    if (m_restarted)
        return;
    m_restarted = true;
    // Unless the reserve was changed or dropped meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, epoch = m_epoch] {
            if (epoch == m_epoch)
                start();
        },
        Qt::QueuedConnection);
}

std::unique_ptr<CapturedRun> KeyToolReserve::take(const ReserveKey& key, QString* outputSoFar)
{
    if (!m_waiting || key != m_key) {
        clear();
        return nullptr;
    }
    ++m_epoch;
    m_idle.stop();
    disconnect(m_waiting.get(), nullptr, this, nullptr);
    *outputSoFar = std::exchange(m_outputSoFar, QString());
    m_restarted = false;
    std::unique_ptr<CapturedRun> taken = std::move(m_waiting);
    return taken;
}

void KeyToolReserve::clear()
{
    ++m_epoch;
    m_idle.stop();
    if (!m_waiting)
        return;
    m_waiting.reset();
    m_outputSoFar.clear();
}
