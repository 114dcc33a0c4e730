#pragma once

#include "StyleColours.h"

#include <QPalette>

#include <optional>

class QWidget;

// The colours the look gives this kind of widget, enabled and disabled, over what it has;
// nothing for a widget the look leaves as it is. A window gets the look's whole palette.
std::optional<QPalette> widgetPalette(const QWidget* widget, const StyleColours& colours);
