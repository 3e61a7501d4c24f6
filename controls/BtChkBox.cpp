/*
 * Builds default check-box pictures in code and runs a check box that paints itself from one
 * picture strip per state. DefaultCheckGlyph draws kCheckArt twice into one strip: the normal
 * image first, then the disabled one. The constructor gives one such strip to each state. Each
 * Bitmap member carries a callback to glyphAssigned, which sets the state's image count from the
 * strip's shape, and paintGlyphs reads that count to cut the strip. Clicks, space and the
 * accelerator all go through userToggle, so toggle runs before OnClick.
 */
#include "controls/BtChkBox.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace corvane::controls {

namespace {

// The box, drawn: '#' frame, 'w' inside, 'k' the check mark, ' ' clear.
constexpr std::array<const char*, 13> kCheckArt = {
    " ########### ", "#wwwwwwwwwww#", "#wwwwwwwwwww#", "#wwwwwwwwkww#", "#wwwwwwwkkww#",
    "#wwwwwwkkkww#", "#wwkwwkkkwww#", "#wwkkkkkwwww#", "#wwkkkkwwwww#", "#wwwkkwwwwww#",
    "#wwwwwwwwwww#", "#wwwwwwwwwww#", " ########### ",
};
constexpr int kBox = 13;

struct Colours {
    std::uint32_t frame, inside, mark;
};

// One image of the box in the strip at column offset.
void drawBox(ui::Picture& strip, int offset, const Colours& c, bool withMark) {
    // Writes into the strip's flat pixel buffer at y * width + offset + x. The strip must
    // therefore be at least offset + 13 wide and 13 tall, which the 26 x 13 strip of
    // DefaultCheckGlyph meets.
    for (int y = 0; y < kBox; ++y)
        for (int x = 0; x < kBox; ++x) {
            std::uint32_t pixel = 0;  // clear
            switch (kCheckArt[static_cast<std::size_t>(y)][x]) {
                case '#':
                    pixel = c.frame;
                    break;
                case 'w':
                    pixel = c.inside;
                    break;
                case 'k':
                    pixel = withMark ? c.mark : c.inside;
                    break;
                default:
                    break;
            }
            strip.argb[static_cast<std::size_t>(y * strip.width + offset + x)] = pixel;
        }
}

int stateIndex(ui::CheckState state) { return static_cast<int>(state); }

}  // namespace

ui::Picture DefaultCheckGlyph(ui::CheckState state) {
    ui::Picture strip;
    strip.width = 2 * kBox;
    strip.height = kBox;
    strip.argb.assign(static_cast<std::size_t>(strip.width * strip.height), 0);
    // Only cbUnchecked drops the mark. Grayed differs from checked only by its inside and mark
    // colours in the normal image, and the disabled image is the same for both.
    const bool grayed = state == ui::CheckState::cbGrayed;
    const bool mark = state != ui::CheckState::cbUnchecked;
    const Colours normal{0xFF6E6E6E, grayed ? 0xFFE4E4E4 : 0xFFFFFFFF, grayed ? 0xFF8C8C8C : 0xFF101010};
    const Colours disabled{0xFFB4B4B4, 0xFFEDEDED, 0xFFA8A8A8};
    // The normal image goes at column 0 and the disabled image at column 13. The strip is 26 wide,
    // so glyphAssigned counts 26 / 13 = 2 images.
    drawBox(strip, 0, normal, mark);
    drawBox(strip, kBox, disabled, mark);
    return strip;
}

CORVANE_DEFINE_CLASS(TBitCheckBox, "TBitCheckBox", ui::CheckBox,
                     p.object("CheckedGlyph", &TBitCheckBox::checkedGlyphObject, nullptr)
                         .object("UncheckedGlyph", &TBitCheckBox::uncheckedGlyphObject, nullptr)
                         .object("GrayedGlyph", &TBitCheckBox::grayedGlyphObject, nullptr)
                         .integer("CheckedNumGlyphs", &TBitCheckBox::checkedNumGlyphs,
                                  &TBitCheckBox::setCheckedNumGlyphs)
                         .integer("UncheckedNumGlyphs", &TBitCheckBox::uncheckedNumGlyphs,
                                  &TBitCheckBox::setUncheckedNumGlyphs)
                         .integer("GrayedNumGlyphs", &TBitCheckBox::grayedNumGlyphs, &TBitCheckBox::setGrayedNumGlyphs))

TBitCheckBox::TBitCheckBox() {
    setBounds(0, 0, 97, 17);
    setTabStop(true);
    for (auto state : {ui::CheckState::cbUnchecked, ui::CheckState::cbChecked, ui::CheckState::cbGrayed})
        setGlyph(state, DefaultCheckGlyph(state));
}

// Any state other than checked or grayed falls through to the unchecked strip. The members are
// mutable, so this const method can return a writable reference.
ui::Bitmap& TBitCheckBox::glyphOf(ui::CheckState state) const {
    switch (state) {
        case ui::CheckState::cbChecked:
            return checked_;
        case ui::CheckState::cbGrayed:
            return grayed_;
        case ui::CheckState::cbUnchecked:
            break;
    }
    return unchecked_;
}

const ui::Bitmap& TBitCheckBox::glyph(ui::CheckState state) const { return glyphOf(state); }

void TBitCheckBox::setGlyph(ui::CheckState state, ui::Picture picture) { glyphOf(state).assign(std::move(picture)); }

void TBitCheckBox::glyphAssigned(ui::CheckState state) {
    const ui::Bitmap& strip = glyphOf(state);
    // A height of 0, or a width that is not a whole multiple of the height, keeps the previous
    // count. For example, 39 x 13 gives 3, which setNumGlyphs clamps to 2.
    if (strip.height() > 0 && strip.width() % strip.height() == 0) setNumGlyphs(state, strip.width() / strip.height());
    changed();
}

int TBitCheckBox::numGlyphs(ui::CheckState state) const { return numGlyphs_[stateIndex(state)]; }

void TBitCheckBox::setNumGlyphs(ui::CheckState state, int count) {
    // Clamped to 1..2, so 0 becomes 1. paintGlyphs divides the strip width by this count, so the
    // clamp keeps that division off zero.
    numGlyphs_[stateIndex(state)] = std::clamp(count, 1, 2);
    changed();
}

bool TBitCheckBox::toggle() {
    // Here toggle always succeeds. An override returning false skips OnClick in userToggle.
    setState(ui::nextCheckState(state(), allowGrayed()));
    return true;
}

void TBitCheckBox::userToggle() {
    if (toggle()) OnClick(this);
}

void TBitCheckBox::click() {
    if (!isEffectivelyEnabled()) return;
    if (canFocus() && !focused()) setFocus();
    userToggle();
}

void TBitCheckBox::keyDown(int& key, unsigned shift) {
    ui::CheckBox::keyDown(key, shift);
    // The base handler runs first and may change key. Only an unshifted space on an enabled box
    // toggles, and key is then zeroed.
    if (key != ui::VK_SPACE || shift != 0 || !isEffectivelyEnabled()) return;
    userToggle();
    key = 0;
}

bool TBitCheckBox::dialogChar(char key) {
    if (!ui::isAccelerator(key, caption()) || !canFocus()) return false;
    if (!focused()) setFocus();
    userToggle();
    return true;
}

bool TBitCheckBox::paintGlyphs(ui::CheckBoxPaint& out) const {
    const ui::Bitmap& strip = glyph(state());
    const int images = numGlyphs(state());
    const int glyphWidth = strip.isEmpty() ? 0 : strip.width() / images;
    const bool boxLeft = alignment() == ui::Alignment::taRightJustify;
    out = ui::CheckBoxPaint();
    out.background = color();
    out.glyph = strip.isEmpty() ? nullptr : &strip.picture();
    out.glyphImages = images;
    // Image 1 is used only when the control is disabled and the strip holds a second image. For
    // example, a 26-wide strip split into 13-wide images.
    out.glyphImage = !isEffectivelyEnabled() && images >= 2 ? 1 : 0;
    out.glyphRect = ui::Rect{boxLeft ? 0 : clientWidth() - glyphWidth, (clientHeight() - strip.height()) / 2,
                             glyphWidth, strip.height()};
    const int textLeft = boxLeft ? glyphWidth + 4 : 1;
    const int textHeight = ui::textHeight(font());
    out.captionRect =
        ui::Rect{textLeft, (clientHeight() - textHeight) / 2, ui::textWidth(caption(), font()), textHeight};
    out.embossed = !isEffectivelyEnabled();
    out.focusRect = focused();
    return true;
}

}  // namespace corvane::controls
