#include "DesignFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

QStringList chineseFamilies()
{
    return {QStringLiteral("SimSun"),
            QStringLiteral("宋体"),
            QStringLiteral("NSimSun"),
            QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Source Han Sans SC"),
            QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("WenQuanYi Zen Hei"),
            QStringLiteral("AR PL UMing CN"),
            QStringLiteral("PingFang SC"),
            QStringLiteral("Microsoft YaHei")};
}

} // namespace

QFont designFont(int pixelSize)
{
    QFont font;
    font.setFamilies(chineseFamilies());
    font.setPixelSize(pixelSize);
    return font;
}

QFont fixedWidthDesignFont(int pixelSize)
{
    // Fixed-width faces with Chinese first (their Latin is half the width of a Chinese
    // character, as in the design), then Latin-only ones, then the platform's own; Chinese
    // text falls back to the design's faces.
    QStringList families{QStringLiteral("NSimSun"),
                         QStringLiteral("Noto Sans Mono CJK SC"),
                         QStringLiteral("DejaVu Sans Mono"),
                         QStringLiteral("Menlo"),
                         QStringLiteral("Consolas"),
                         QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
    families += chineseFamilies();
    families.removeDuplicates();
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}
