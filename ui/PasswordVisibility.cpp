#include "PasswordVisibility.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// An eye, struck through while the text is hidden. Drawn here so that it needs no image
// plug-in and follows the palette.
QIcon eyeIcon(const QColor& colour, bool struckThrough)
{
    const int size = 32;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.5));
    QPainterPath outline;
    outline.moveTo(3, 16);
    outline.quadTo(16, 3, 29, 16);
    outline.quadTo(16, 29, 3, 16);
    painter.drawPath(outline);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    if (struckThrough)
        painter.drawLine(QPointF(6, 27), QPointF(26, 5));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

void addPasswordVisibilityToggle(QLineEdit* field)
{
    field->setEchoMode(QLineEdit::Password);
    const QColor colour = field->palette().color(QPalette::Text);
    auto* toggle = field->addAction(eyeIcon(colour, true), QLineEdit::TrailingPosition);
    toggle->setObjectName(field->objectName() + QStringLiteral("Visibility"));
    toggle->setCheckable(true);
    // The switch takes no focus of its own; from the keyboard it is worked in the field.
    toggle->setShortcut(PasswordVisibilityShortcut);
    toggle->setShortcutContext(Qt::WidgetShortcut);
    // Its text names it for screen readers and says what pressing it does.
    const auto describe = [toggle](bool shown) {
        const QString text = shown ? QStringLiteral("隐藏密码") : QStringLiteral("显示密码");
        toggle->setText(text);
        toggle->setToolTip(QStringLiteral("%1 (%2)").arg(
            text, PasswordVisibilityShortcut.toString(QKeySequence::NativeText)));
    };
    describe(false);
    QObject::connect(toggle, &QAction::toggled, field,
                     [field, toggle, colour, describe](bool shown) {
                         field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
                         toggle->setIcon(eyeIcon(colour, !shown));
                         describe(shown);
                     });
}
