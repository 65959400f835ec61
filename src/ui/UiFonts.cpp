/*
 * Builds the window's font from a list of families in order of preference, with a sans-serif style
 * hint for when none of them is found.
 */
#include "ui/UiFonts.h"

namespace vernoa {

QStringList japaneseFontFamilies()
{
    return {
        QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
        QStringLiteral("Meiryo UI"),       QStringLiteral("Yu Gothic UI"),
        QStringLiteral("IPAPGothic"),      QStringLiteral("Noto Sans CJK JP"),
    };
}

QFont japaneseFont(double pointSize)
{
    QFont font;
    font.setFamilies(japaneseFontFamilies());
    font.setPointSizeF(pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace vernoa
