/*
 * Loads a button's glyph by number from the application's picture store. Setting a new number, the
 * end of streaming and a parent change all call loadGlyph. When no store can be reached yet,
 * loadGlyph sets waiting_, so that loaded or a later parent change tries again.
 */
#include "controls/GSpdBtn.h"

#include <algorithm>
#include <string>

#include "controls/LibVCLs.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Form.h"

namespace corvane::controls {

CORVANE_DEFINE_CLASS(TGSpeedButton, "TGSpeedButton", ui::SpeedButton,
                     p.integer("GlyphIndex", &TGSpeedButton::glyphIndex, &TGSpeedButton::setGlyphIndex)
                         .integer("HintIndex", &TGSpeedButton::hintIndex, &TGSpeedButton::setHintIndex))

void TGSpeedButton::setGlyphIndex(int index) {
    if (index == glyphIndex_) return;
    glyphIndex_ = index;
    setCaption(std::to_string(index));
    loadGlyph();
}

void TGSpeedButton::loaded() {
    ui::SpeedButton::loaded();
    if (waiting_) loadGlyph();
}

void TGSpeedButton::controlChanged(ui::ControlChange change) {
    ui::SpeedButton::controlChanged(change);
    if (change == ui::ControlChange::Parent && waiting_) loadGlyph();
}

void TGSpeedButton::loadGlyph() {
    ui::Application* app = ui::applicationOf(*this);
    const ui::PictureStore* store = app ? app->pictureStore() : nullptr;
    // Only a positive number without a store waits; with a store, a zero or out-of-range number
    // just clears the glyph and stops waiting.
    waiting_ = store == nullptr && glyphIndex_ > 0;
    if (!store || glyphIndex_ <= 0 || glyphIndex_ > store->maxPictureId()) {
        setGlyph(ui::Picture());
        return;
    }
    ui::Picture picture;
    if (!store->loadPicture(glyphIndex_, picture) || picture.isEmpty()) {
        setGlyph(ui::Picture());
        if (ui::DialogService* dialogs = app->dialogService()) {
            ui::MessageDialogRequest request;
            request.type = ui::MsgDlgType::Error;
            request.text = ControlText(*this, "TGSpeedButton", "sReadBmpError", "读取 BMP 发生错误");
            dialogs->messageDialog(request);
        }
        return;
    }
    setCaption("");
    // The picture is a strip of frames side by side: 64 by 16 gives 4 glyphs, and a picture
    // narrower than it is tall still gives 1.
    setNumGlyphs(std::max(1, picture.width / picture.height));
    setGlyph(std::move(picture));
}

}  // namespace corvane::controls
