/*
 * Creates labels and places them over their controls, whose parent, object name and geometry must
 * be set beforehand, as they are read just once.
 */
#include "Caption.h"

#include <QLabel>

void fitCaptionHeight(QLabel* label, const QRect& designed)
{
    const int height = qMax(designed.height(), label->fontMetrics().height());
    // QRect's bottom() is top + height - 1: top 81, height 12 and a 15 px font give top 78, bottom
    // still 92.
    label->setGeometry(designed.left(), designed.bottom() + 1 - height, designed.width(), height);
}

QLabel* addCaption(const QString& text, QWidget* control)
{
    auto* caption = new QLabel(text, control->parentWidget());
    caption->setObjectName(control->objectName() + QStringLiteral("Label"));
    caption->setBuddy(control);
    const QRect below = control->geometry();
    fitCaptionHeight(caption, {below.left(), below.top() - CaptionSpacing - CaptionHeight,
                               qMax(caption->sizeHint().width(), 1), CaptionHeight});
    control->setAccessibleName(text);
    return caption;
}
