#pragma once

// The greyed picture a button shows while it is disabled, generated from
// its one-picture glyph: the dark pixels and the outline become an
// embossed shadow on the button face. The glyph grows to two pictures,
// the original on the left and the disabled one on the right.

#include <cstdint>

#include "platform/ui/Application.h"

namespace corvane::forms {

struct ButtonColors {
    std::uint32_t face = 0xFFF0F0F0;
    std::uint32_t highlight = 0xFFFFFFFF;
    std::uint32_t shadow = 0xFFA0A0A0;
};

// The disabled picture of a glyph whose transparent colour is its
// bottom-left pixel (of the glyph's size).
ui::Picture disabledGlyphOf(const ui::Picture& glyph, const ButtonColors& colors = {});
// The glyph widened to twice its width with the disabled picture on the right.
ui::Picture withDisabledGlyph(const ui::Picture& glyph, const ButtonColors& colors = {});

}  // namespace corvane::forms
