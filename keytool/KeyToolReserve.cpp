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
        .jarPath = jarPath,
        .fileStates = {fileState(jarPath), fileState(command.program)},
        .environment = QProcessEnvironment::systemEnvironment().toStringList(),
    };
}

KeyToolReserve::KeyToolReserve(QObject* parent) : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(DefaultIdleTime);
    connect(&m_idle, &QTimer::timeout, this, &KeyToolReserve::clear);
    m_jarSettle.setSingleShot(true);
    m_jarSettle.setInterval(JarSettleTime);
    connect(&m_jarSettle, &QTimer::timeout, this, &KeyToolReserve::checkJar);
    connect(&m_jarWatch, &QFileSystemWatcher::fileChanged, &m_jarSettle,
            qOverload<>(&QTimer::start));
    connect(&m_jarWatch, &QFileSystemWatcher::directoryChanged, &m_jarSettle,
            qOverload<>(&QTimer::start));
}

// The waiting JVM, a child of this object, is killed as it goes.
KeyToolReserve::~KeyToolReserve() = default;

qint64 KeyToolReserve::processId() const
{
    return m_waiting ? m_waiting->processId() : 0;
}

void KeyToolReserve::warmUp(const ReserveKey& key)
{
    if (m_waiting && key == m_key)
        return;
    m_key = key;
    start();
}

void KeyToolReserve::start()
{
    endWaiting(); // kills one started for another key
    m_waiting = new CapturedRun(this);
    connect(m_waiting, &CapturedRun::ended, this, &KeyToolReserve::onEndedWhileWaiting);
    m_waiting->start(m_key.command, [this](const QString& piece) { m_outputSoFar += piece; });
    m_idle.start();
    watchJar();
}

void KeyToolReserve::endWaiting()
{
    m_idle.stop();
    m_jarSettle.stop();
    if (const QStringList watched = m_jarWatch.files() + m_jarWatch.directories();
        !watched.isEmpty())
        m_jarWatch.removePaths(watched);
    m_outputSoFar.clear();
    delete std::exchange(m_waiting, nullptr);
}

void KeyToolReserve::onEndedWhileWaiting()
{
    // Called from inside the run's own signal: freed from the event loop.
    disconnect(m_waiting, nullptr, this, nullptr);
    std::exchange(m_waiting, nullptr)->deleteLater();
    endWaiting();
    emit died(m_key.jarPath);
}

CapturedRun* KeyToolReserve::take(const ReserveKey& key, QObject* newOwner, QString* outputSoFar)
{
    if (!m_waiting || key != m_key) {
        clear();
        return nullptr;
    }
    disconnect(m_waiting, nullptr, this, nullptr);
    *outputSoFar = std::exchange(m_outputSoFar, QString());
    CapturedRun* taken = std::exchange(m_waiting, nullptr);
    endWaiting();
    taken->setParent(newOwner);
    return taken;
}

void KeyToolReserve::clear()
{
    endWaiting();
}

void KeyToolReserve::watchJar()
{
    const QFileInfo jar(m_key.jarPath);
    // The folder too: a jar replaced by a rename is a new file, which a watch on the old one
    // never sees.
    m_jarWatch.addPaths({jar.absoluteFilePath(), jar.absolutePath()});
}

void KeyToolReserve::checkJar()
{
    if (!m_waiting || fileState(m_key.jarPath) == m_key.fileStates.value(0))
        return; // another file of the folder changed
    // Stale, whatever happens next: a press never uses it now.
    const QString jarPath = m_key.jarPath;
    clear();
    emit jarChanged(jarPath);
}
