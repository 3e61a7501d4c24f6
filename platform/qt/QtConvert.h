#pragma once

// The model's fonts, pictures and menu captions as Qt's.

#include <QFont>
#include <QPixmap>
#include <QString>

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Menu.h"

namespace corvane::qt {

// The font, with a face that has the Chinese glyphs as fallback.
QFont fontOf(const ui::Font& font);
// Image slice of slices pictures side by side in one (glyph strips); null
// for an empty picture.
QPixmap pixmapOf(const ui::Picture& picture, int slices = 1, int slice = 0);
// The same, drawn as buttons draw their glyphs: pixels of the colour of
// the image's bottom left pixel are transparent.
QPixmap glyphPixmapOf(const ui::Picture& picture, int slices = 1, int slice = 0);
// A menu item's caption with its shortcut after a tab.
QString menuText(const ui::MenuItem& item);

}  // namespace corvane::qt
