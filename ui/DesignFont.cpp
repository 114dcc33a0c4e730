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

// The built-in face (ui/fonts), registered on first use; empty if it could not be.
QString halfWidthLatinFamily()
{
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/KestruneHalfWidthLatin.otf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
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
    // Where NSimSun is missing, Latin comes from the half-width Latin of Noto Sans Mono CJK SC,
    // built in, and everything else from Noto Sans CJK SC: the two faces share every other
    // glyph, so the text looks as in the fixed-width face, while that face is never opened
    // beside the proportional one the labels use (1.8 MiB at start).
    QStringList families{QStringLiteral("NSimSun"),
                         halfWidthLatinFamily(),
                         QStringLiteral("Noto Sans CJK SC"),
                         QStringLiteral("Noto Sans Mono CJK SC"),
                         QStringLiteral("DejaVu Sans Mono"),
                         QStringLiteral("Menlo"),
                         QStringLiteral("Consolas"),
                         QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
    families += chineseFamilies();
    families.removeAll(QString());
    families.removeDuplicates();
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}
