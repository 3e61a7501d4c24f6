#pragma once

// TGSpeedButton: a speed button whose picture is taken by number from the
// glyph library (the application's picture store), and the numbers of the
// library's pictures the forms use.

#include "platform/ui/StdCtrls.h"

namespace corvane::controls {

// Pictures of the glyph library by number.
enum GlyphNumber : int {
    glyphDeleteSelected = 4,  // delete the selected entries of a list
    glyphLookup = 8,          // the lookup button of an edit (F2)
    glyphPhrase = 11,         // pick a common phrase
    glyphDeleteOne = 47,      // delete one entry of a list
    glyphFactoryLookup = 63,  // look a factory up
    // The maintenance window's tool bar.
    glyphAdd = 64,
    glyphQuery = 65,
    glyphEdit = 66,
    glyphDelete = 67,
    glyphPrint = 68,
    glyphFirst = 69,
    glyphPrior = 70,
    glyphNext = 71,
    glyphLast = 72,
    glyphRefresh = 73,
    glyphSave = 74,
    glyphCancel = 75,
    glyphCalculator = 76,
    glyphColorFilter = 77,
};

class TGSpeedButton : public ui::SpeedButton {
    CORVANE_COMPONENT()
public:
    int glyphIndex() const { return glyphIndex_; }
    // The caption becomes the number. A number of 0 or above the library's
    // highest clears the picture; a picture read clears the caption and
    // sets NumGlyphs to width / height; a read error shows "读取 BMP 发生错误".
    // Until the button is on a form with an application the picture waits.
    void setGlyphIndex(int index);
    // Kept for the hint texts by number; the button does nothing with it.
    int hintIndex() const { return hintIndex_; }
    void setHintIndex(int index) { hintIndex_ = index; }

    void loaded() override;

protected:
    void controlChanged(ui::ControlChange change) override;

private:
    // Reads the picture when a store is at hand; otherwise it waits.
    void loadGlyph();

    int glyphIndex_ = 0;
    int hintIndex_ = 0;
    bool waiting_ = false;
};

}  // namespace corvane::controls
