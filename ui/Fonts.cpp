/*
 * Maps both spellings of the window font to fonts found on Linux, in order of preference, and
 * hands that font out at a fixed size.
 */
#include "Fonts.h"

#include <QStringList>

namespace {
const QString WindowFamily = QStringLiteral("ＭＳ ゴシック");
}

void InstallFontSubstitutes()
{
    // IPAGothic keeps the half-/full-width grid (6 and 12 px) the layout is drawn on.
    const QStringList substitutes = {QStringLiteral("IPAGothic"),
                                     QStringLiteral("Noto Sans CJK JP")};
    QFont::insertSubstitutions(WindowFamily, substitutes);
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), substitutes);
}

QFont WindowFont()
{
    // The comma expression runs the installation once, on the first call, before the font is
    // built.
    static const bool substituted = (InstallFontSubstitutes(), true);
    (void)substituted;
    QFont font(WindowFamily);
    // Pixels, not points, so the screen's DPI does not alter the text size.
    font.setPixelSize(12);
    return font;
}
