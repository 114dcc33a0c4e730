#include "PlainMessage.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// Title bars draw the caption in a larger, bold face beside the window icon and up to three
// frame buttons; a box narrower than that cuts "Kestrune" down to "K…" or nothing.
constexpr int MinimumBoxWidth = 280;

PlainMessage::Observer& observer()
{
    static PlainMessage::Observer instance;
    return instance;
}

} // namespace

void PlainMessage::show(QWidget* parent, const QString& text, Kind kind)
{
    if (observer()) {
        observer()(text);
        return;
    }
    QMessageBox box(kind == Kind::Confirmation ? QMessageBox::Information : QMessageBox::Warning,
                    QCoreApplication::applicationName(), text, QMessageBox::Ok, parent);
    // The box sizes itself to its text alone; a spacer across its grid keeps it wider.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(MinimumBoxWidth, 0, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
    // Plain text buttons, as in today's dialogs, not the tick icon some themes add.
    for (QAbstractButton* button : box.buttons())
        button->setIcon(QIcon());
    box.exec();
}

void PlainMessage::setObserver(Observer newObserver)
{
    observer() = std::move(newObserver);
}
