#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// Captions as the window is designed, in pixels at 96 DPI: 12 px tall, 3 px above their control.
inline constexpr int CaptionHeight = 12;
inline constexpr int CaptionSpacing = 3;

// A caption where the design has it, but as tall as its font's lines where that is more,
// growing upwards so that its bottom edge stays where it was: descenders (p, y, q) are not
// cut off.
void fitCaptionHeight(QLabel* label, const QRect& designed);

// The caption of a control, just above it and as wide as its text; it names the control for
// assistive technology, and its object name is the control's with "Label" added.
QLabel* addCaption(const QString& text, QWidget* control);
