#pragma once

// TBitCheckBox: a check box drawn from pictures, one strip per state
// (unchecked, checked, grayed), the second image of a strip showing the
// disabled control. Without pictures of its own it uses the module's
// "UNCHECKED", "CHECKED" and "GRAYED" strips.

#include "platform/ui/StdCtrls.h"

namespace corvane::controls {

// The module's own check-box pictures: a 13 x 13 box, then its disabled look.
ui::Picture DefaultCheckGlyph(ui::CheckState state);

class TBitCheckBox : public ui::CheckBox {
    CORVANE_COMPONENT()
public:
    TBitCheckBox();

    // The strip of a state; setting one whose width is a whole multiple of
    // its height sets its image count to width / height (clamped).
    const ui::Bitmap& glyph(ui::CheckState state) const;
    void setGlyph(ui::CheckState state, ui::Picture picture);
    // Images in a state's strip: 1 or 2, values outside are clamped.
    int numGlyphs(ui::CheckState state) const;
    void setNumGlyphs(ui::CheckState state, int count);

    // The published glyph objects and counts, by state.
    ui::Component* checkedGlyphObject() const { return &glyphOf(ui::CheckState::cbChecked); }
    ui::Component* uncheckedGlyphObject() const { return &glyphOf(ui::CheckState::cbUnchecked); }
    ui::Component* grayedGlyphObject() const { return &glyphOf(ui::CheckState::cbGrayed); }
    int checkedNumGlyphs() const { return numGlyphs(ui::CheckState::cbChecked); }
    void setCheckedNumGlyphs(int n) { setNumGlyphs(ui::CheckState::cbChecked, n); }
    int uncheckedNumGlyphs() const { return numGlyphs(ui::CheckState::cbUnchecked); }
    void setUncheckedNumGlyphs(int n) { setNumGlyphs(ui::CheckState::cbUnchecked, n); }
    int grayedNumGlyphs() const { return numGlyphs(ui::CheckState::cbGrayed); }
    void setGrayedNumGlyphs(int n) { setNumGlyphs(ui::CheckState::cbGrayed, n); }

    // A click on an enabled box focuses it, toggles it, then runs OnClick.
    void click() override;
    // Space toggles, as does the caption's accelerator.
    void keyDown(int& key, unsigned shift) override;
    bool dialogChar(char key) override;
    bool paintGlyphs(ui::CheckBoxPaint& out) const override;

protected:
    // The state change of a toggle (nextCheckState); false when refused.
    virtual bool toggle();

private:
    void userToggle();
    ui::Bitmap& glyphOf(ui::CheckState state) const;
    // A strip whose width is a whole multiple of its height tells its count.
    void glyphAssigned(ui::CheckState state);

    mutable ui::Bitmap unchecked_{[this] { glyphAssigned(ui::CheckState::cbUnchecked); }};
    mutable ui::Bitmap checked_{[this] { glyphAssigned(ui::CheckState::cbChecked); }};
    mutable ui::Bitmap grayed_{[this] { glyphAssigned(ui::CheckState::cbGrayed); }};
    int numGlyphs_[3] = {1, 1, 1};
};

}  // namespace corvane::controls
