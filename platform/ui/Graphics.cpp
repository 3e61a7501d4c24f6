/*
 * Replaces a bitmap's picture and tells its holder through the change callback, when one is set.
 */
#include "platform/ui/Graphics.h"

namespace corvane::ui {

CORVANE_DEFINE_CLASS(Bitmap, "TBitmap", Component,
                     p.integer("Width", &Bitmap::width, nullptr).integer("Height", &Bitmap::height, nullptr))

void Bitmap::assign(Picture picture) {
    picture_ = std::move(picture);
    if (onChange_) onChange_();
}

}  // namespace corvane::ui
