#pragma once

#include "StyleColours.h"

#include <QProxyStyle>

#include <optional>

// Sapphire Kamri: deep sapphire buttons with an amber focus ring, white fields, pale blue
// pages, drawn over Fusion so that it looks the same on every platform. Every colour comes
// from the look's StyleColours; widgets it gives a colour keep it when the application
// palette changes under them, so no desktop theme shows through.
class SapphireKamriStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit SapphireKamriStyle(const StyleColours& colours);

    QPalette standardPalette() const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget) const override;

private:
    QColor colour(StyleColour which) const;

    void drawPushButton(const QStyleOption* option, QPainter* painter) const;
    void drawField(const QStyleOption* option, QPainter* painter) const;
    void drawTab(const QStyleOption* option, QPainter* painter) const;

    StyleColours m_colours;
};
