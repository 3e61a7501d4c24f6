/*
 * Converts model fonts, pictures and menu items into Qt values. A picture may hold several equal
 * slices side by side. pixmapOf and glyphPixmapOf cut one slice out through sliceOf, and the glyph
 * form also makes every pixel of its slice's bottom left colour transparent.
 */
#include "platform/qt/QtConvert.h"

#include <algorithm>
#include <cstdint>

#include <QImage>

#include "platform/qt/QtText.h"

namespace corvane::qt {

QFont fontOf(const ui::Font& f) {
    QFont font;
    font.setFamilies({toQt(f.fontName()), QStringLiteral("WenQuanYi Micro Hei")});
    // Sizes below 1, including 0, become 1 point.
    font.setPointSize(std::max(1, f.size()));
    font.setBold(f.style() & ui::fsBold);
    font.setItalic(f.style() & ui::fsItalic);
    font.setUnderline(f.style() & ui::fsUnderline);
    font.setStrikeOut(f.style() & ui::fsStrikeOut);
    return font;
}

namespace {

QImage sliceOf(const ui::Picture& picture, int slices, int slice, bool cornerTransparent) {
    // A slice count of 0 or less counts as one. A 64-pixel strip in 4 slices gives 16-pixel
    // slices, and columns left over by the division are never shown.
    const int width = picture.width / std::max(1, slices);
    // The slice index is clamped: slice 2 starts at 32, and slice 7 is taken as slice 3 and starts
    // at 48.
    const int left = std::clamp(slice, 0, std::max(1, slices) - 1) * width;
    // Each image's own bottom left pixel: a generated disabled image has
    // the button face there.
    const std::uint32_t transparent =
        picture.argb[static_cast<std::size_t>((picture.height - 1) * picture.width + left)];
    QImage image(width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = picture.argb[static_cast<std::size_t>(y * picture.width + left + x)];
            // A matching pixel becomes 0, fully transparent.
            image.setPixel(x, y, cornerTransparent && pixel == transparent ? 0u : pixel);
        }
    return image;
}

}  // namespace

QPixmap pixmapOf(const ui::Picture& picture, int slices, int slice) {
    if (picture.isEmpty()) return {};
    return QPixmap::fromImage(sliceOf(picture, slices, slice, false));
}

QPixmap glyphPixmapOf(const ui::Picture& picture, int slices, int slice) {
    if (picture.isEmpty()) return {};
    return QPixmap::fromImage(sliceOf(picture, slices, slice, true));
}

QString menuText(const ui::MenuItem& item) {
    QString text = toQt(item.caption());
    if (item.shortCut() != 0) {
        // The low byte holds the key, and the higher bits hold the modifiers.
        const int key = item.shortCut() & 0xFF;
        QString keyText;
        if (key >= ui::VK_F1 && key <= ui::VK_F12) keyText = QStringLiteral("F%1").arg(key - ui::VK_F1 + 1);
        else if (key == ui::VK_DELETE) keyText = QStringLiteral("Del");
        else keyText = QChar(key);
        if (item.shortCut() & ui::scAlt) keyText.prepend(QStringLiteral("Alt+"));
        if (item.shortCut() & ui::scShift) keyText.prepend(QStringLiteral("Shift+"));
        // Prepending in this order puts "Ctrl+Shift+Alt+" before the key.
        if (item.shortCut() & ui::scCtrl) keyText.prepend(QStringLiteral("Ctrl+"));
        // A tab separates the caption from the shortcut text.
        text += QLatin1Char('\t') + keyText;
    }
    return text;
}

}  // namespace corvane::qt
