/*
 * Builds the greyed picture a disabled button shows, from the button's own glyph. It picks the
 * transparent colour, marks the pixels worth keeping in a mask, and stamps that mask twice onto a
 * plain face. withDisabledGlyph then places the original and the greyed picture side by side in
 * one picture of twice the width.
 */
#include "forms/DisabledGlyph.h"

#include <vector>

namespace corvane::forms {

namespace {

// Red + green + blue, ignoring alpha, so the result is 0..765.
int channelSum(std::uint32_t argb) {
    return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF));
}

}  // namespace

ui::Picture disabledGlyphOf(const ui::Picture& glyph, const ButtonColors& colors) {
    ui::Picture result;
    if (glyph.isEmpty()) return result;
    const int w = glyph.width, h = glyph.height;
    auto at = [&glyph, w](int x, int y) { return glyph.argb[static_cast<std::size_t>(y) * w + x]; };
    // The bottom-left pixel names the transparent colour; every pixel equal to it is left out of
    // the mask.
    const std::uint32_t transparent = at(0, h - 1);
    // The mask: dark pixels and pixels on the outline (next to transparent ones).
    std::vector<bool> mask(static_cast<std::size_t>(w) * h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = at(x, y);
            if (p == transparent) continue;
            // At the edges the pixel itself stands in for the missing neighbour.
            bool outline = at(x > 0 ? x - 1 : x, y) == transparent || at(x < w - 1 ? x + 1 : x, y) == transparent ||
                           at(x, y > 0 ? y - 1 : y) == transparent || at(x, y < h - 1 ? y + 1 : y) == transparent;
            // 384 is just over half of 765, so a mid-grey 128,128,128 (sum 384) is not dark; a
            // pixel on the outline is kept whatever its brightness.
            mask[static_cast<std::size_t>(y) * w + x] = channelSum(p) < 384 || outline;
        }
    result.width = w;
    result.height = h;
    // The result starts as all face colour, so the transparent area ends up as face and not as the
    // transparent colour.
    result.argb.assign(static_cast<std::size_t>(w) * h, colors.face);
    // Copies the mask shifted by (dx, dy); pixels shifted past the right or bottom edge are
    // dropped.
    auto draw = [&](int dx, int dy, std::uint32_t colour) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int tx = x + dx, ty = y + dy;
                if (mask[static_cast<std::size_t>(y) * w + x] && tx < w && ty < h)
                    result.argb[static_cast<std::size_t>(ty) * w + tx] = colour;
            }
    };
    // The highlight goes down one pixel right and down first, and the shadow is drawn over it
    // unshifted, which leaves a light rim below and to the right: the embossed look.
    draw(1, 1, colors.highlight);
    draw(0, 0, colors.shadow);
    return result;
}

ui::Picture withDisabledGlyph(const ui::Picture& glyph, const ButtonColors& colors) {
    if (glyph.isEmpty()) return glyph;
    ui::Picture disabled = disabledGlyphOf(glyph, colors);
    const int w = glyph.width, h = glyph.height;
    ui::Picture both;
    both.width = 2 * w;
    both.height = h;
    // The left half copies the glyph, so the combined picture's bottom-left pixel is still the
    // glyph's transparent colour.
    both.argb.assign(static_cast<std::size_t>(both.width) * h, glyph.argb[static_cast<std::size_t>(h - 1) * w]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            both.argb[static_cast<std::size_t>(y) * both.width + x] = glyph.argb[static_cast<std::size_t>(y) * w + x];
            both.argb[static_cast<std::size_t>(y) * both.width + w + x] =
                disabled.argb[static_cast<std::size_t>(y) * w + x];
        }
    return both;
}

}  // namespace corvane::forms
