#include "platform/qt/QtConvert.h"

#include <algorithm>

#include <QImage>

#include "platform/qt/QtText.h"

namespace corvane::qt {

QFont fontOf(const ui::Font& f) {
    QFont font;
    font.setFamilies({toQt(f.fontName()), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(std::max(1, f.size()));
    font.setBold(f.style() & ui::fsBold);
    font.setItalic(f.style() & ui::fsItalic);
    font.setUnderline(f.style() & ui::fsUnderline);
    font.setStrikeOut(f.style() & ui::fsStrikeOut);
    return font;
}

QPixmap pixmapOf(const ui::Picture& picture, int slices) {
    if (picture.isEmpty()) return {};
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            image.setPixel(x, y, picture.argb[static_cast<std::size_t>(y * picture.width + x)]);
    const int width = picture.width / std::max(1, slices);
    return QPixmap::fromImage(image.copy(0, 0, width, picture.height));
}

QString menuText(const ui::MenuItem& item) {
    QString text = toQt(item.caption());
    if (item.shortCut() != 0) {
        const int key = item.shortCut() & 0xFF;
        QString keyText;
        if (key >= ui::VK_F1 && key <= ui::VK_F12) keyText = QStringLiteral("F%1").arg(key - ui::VK_F1 + 1);
        else if (key == ui::VK_DELETE) keyText = QStringLiteral("Del");
        else keyText = QChar(key);
        if (item.shortCut() & ui::scAlt) keyText.prepend(QStringLiteral("Alt+"));
        if (item.shortCut() & ui::scShift) keyText.prepend(QStringLiteral("Shift+"));
        if (item.shortCut() & ui::scCtrl) keyText.prepend(QStringLiteral("Ctrl+"));
        text += QLatin1Char('\t') + keyText;
    }
    return text;
}

}  // namespace corvane::qt
