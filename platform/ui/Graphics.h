#pragma once

// Pictures: numbered ones from the host's picture store (the glyphs of
// speed buttons and tool bars), and a picture as a persistent object that
// a control publishes (a check box's glyphs).

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/ComponentModel.h"

namespace corvane::ui {

// Pixels as 0xAARRGGBB, row by row from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

// Numbered pictures; numbers from 1 to maxPictureId, some may be missing.
class PictureStore {
public:
    virtual ~PictureStore() = default;
    virtual int maxPictureId() const = 0;
    // False when the picture cannot be read.
    virtual bool loadPicture(int id, Picture& picture) const = 0;
};

// A picture published as an object property ("CheckedGlyph.Width"); the
// control that holds it hears every change.
class Bitmap : public Component {
    CORVANE_COMPONENT()
public:
    explicit Bitmap(std::function<void()> onChange = {}) : onChange_(std::move(onChange)) {}
    const Picture& picture() const { return picture_; }
    void assign(Picture picture);
    int width() const { return picture_.width; }
    int height() const { return picture_.height; }
    bool isEmpty() const { return picture_.isEmpty(); }

private:
    Picture picture_;
    std::function<void()> onChange_;
};

}  // namespace corvane::ui
