#include "JarDrop.h"

#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

JarDrop::JarDrop(QWidget* window, QLineEdit* pathField) : QObject(window), m_pathField(pathField)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // A field under the pointer gets the drag first and would insert the file's address.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->acceptDrops())
            child->installEventFilter(this);
    }
}

QString JarDrop::droppedJar(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QString path = urls.first().toLocalFile();
    if (!path.endsWith(QLatin1String(".jar"), Qt::CaseInsensitive))
        return {};
    return QDir::toNativeSeparators(path);
}

bool JarDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedJar(drag->mimeData()).isEmpty())
            break;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString jar = droppedJar(drop->mimeData());
        if (jar.isEmpty())
            break;
        m_pathField->setText(jar);
        m_pathField->setFocus(Qt::OtherFocusReason);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
