#include "PlainMessage.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

PlainMessage::Observer& observer()
{
    static PlainMessage::Observer instance;
    return instance;
}

} // namespace

void PlainMessage::show(QWidget* parent, const QString& text)
{
    if (observer()) {
        observer()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

void PlainMessage::setObserver(Observer newObserver)
{
    observer() = std::move(newObserver);
}
