#include "JarDrop.h"

#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTabWidget>
#include <QUrl>
#include <QWidget>

JarDrop::JarDrop(QWidget* window, QLineEdit* pathField) : QObject(window), m_pathField(pathField)
{
    window->setAcceptDrops(true);
    watch(window);
}

void JarDrop::watch(QWidget* widget)
{
    // A field under the pointer gets the drag first and would insert the file's address; a
    // widget that takes no drops passes the drag on, but may get children that do.
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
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

void JarDrop::takeJar(const QString& jar)
{
    m_pathField->setText(jar);
    // Dropped on another page: the field's own page comes to the front, so that the user sees
    // the path arrive and typing goes on in it.
    for (QWidget* page = m_pathField; page; page = page->parentWidget()) {
        QWidget* stack = page->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
    }
    m_pathField->setFocus(Qt::OtherFocusReason);
}

bool JarDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished: {
        // Added: told while the child is being made, so only that it is a widget is known.
        // Polished, just before it is first shown: watched again, so that this filter comes
        // ahead of the ones the widget put on itself meanwhile (a scroll area's on its
        // viewport hands a drop to the text edit).
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watch(static_cast<QWidget*>(child));
        break;
    }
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
        takeJar(jar);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
