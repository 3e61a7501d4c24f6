// The controls' own messages come from the application's text store by the
// control's class and a key, and stand as built in without a store.

#include <gtest/gtest.h>

#include <functional>

#include "controls/DBLabel.h"
#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"
#include "controls/LibVCLs.h"
#include "tests/controls/ControlsFixture.h"

namespace corvane {

using controls::ControlText;
using controls::TDBLabel;
using controls::TF2Button;
using controls::TGSpeedButton;

namespace {

// Answers "<package>/<key>" for every text asked for.
class KeyedTexts : public ui::TextSource {
public:
    // The third argument, the built-in text, is ignored, so a translated message shows exactly
    // which class and key were asked for.
    std::string text(std::string_view package, std::string_view key, std::string_view) const override {
        return std::string(package) + "/" + std::string(key);
    }
};

// Reports pictures up to 99 but loads none, so picture 8 lies within its reported range yet cannot
// be read.
class MissingPictures : public ui::PictureStore {
public:
    int maxPictureId() const override { return 99; }
    bool loadPicture(int, ui::Picture&) const override { return false; }
};

// The message a control raises or shows in the fixture's form.
using Provoke = std::function<std::string(test::ControlsForm&)>;

// Returns the EInvalidOperation message from the refused attach; a second attach that succeeds
// yields (accepted), which fails the comparison.
std::string refusal(const std::function<void()>& attachSecond) {
    try {
        attachSecond();
    } catch (const ui::EInvalidOperation& e) {
        return e.what();
    }
    return "(accepted)";
}

// Attaches a second lookup button to an edit that already has one, which should be refused with
// the button class's text.
std::string secondLookupButton(test::ControlsForm& f) {
    auto& edit = f.make<ui::Edit>("edBegin");
    f.make<TF2Button>("btnFirst").setF2Control(&edit);
    return refusal([&] { f.make<TF2Button>("btnSecond").setF2Control(&edit); });
}

// Attaches a second data label to an edit that already has one, which should be refused with the
// label class's text.
std::string secondDataLabel(test::ControlsForm& f) {
    auto& edit = f.make<ui::Edit>("edBegin");
    f.make<TDBLabel>("lblFirst").setFocusControl(&edit);
    return refusal([&] { f.make<TDBLabel>("lblSecond").setFocusControl(&edit); });
}

// The picture failure is shown through the fixture's dialogs rather than thrown, so the last shown
// text is the message. The store is static so it outlives the application that keeps a pointer to
// it.
std::string unreadablePicture(test::ControlsForm& f) {
    static const MissingPictures pictures;
    f.app.setPictureStore(&pictures);
    f.make<TGSpeedButton>("sbLookup").setGlyphIndex(8);
    return f.dialogs.texts.empty() ? "(no message)" : f.dialogs.texts.back();
}

// Each provocation runs twice. A form without a text source yields the built-in text, and one with
// KeyedTexts yields class/key, pinning which class name and key each control asks for.
TEST(ControlTexts, MessagesComeFromTheTextStoreByClassAndKey) {
    struct Case {
        const char* what;
        Provoke provoke;
        const char* builtIn;
        const char* translated;
    };
    const Case cases[] = {
        {"second lookup button", secondLookupButton, "不能同时有两个 F2Button 指到同一个 Edit.",
         "TF2Button/sTwoButtonsForOneEdit"},
        {"second data label", secondDataLabel, "不能同时有两个 DBLabel 指到同一个 Control.",
         "TDBLabel/sTwoLabelsForOneControl"},
        {"unreadable picture", unreadablePicture, "读取 BMP 发生错误", "TGSpeedButton/sReadBmpError"},
    };
    const KeyedTexts texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ControlsForm builtIn;
        EXPECT_EQ(c.provoke(builtIn), c.builtIn);
        test::ControlsForm translated;
        translated.app.setTextSource(&texts);
        EXPECT_EQ(c.provoke(translated), c.translated);
    }
}

// ControlText finds the text source through the component's application. An edit made outside any
// form gets the built-in text, though an application with a source exists; an edit on the
// fixture's form gets the store's text.
TEST(ControlTexts, AComponentWithoutAnApplicationKeepsTheBuiltInText) {
    const KeyedTexts texts;
    ui::Application app;
    app.setTextSource(&texts);
    ui::ComponentPtr<ui::Edit> loose = ui::makeComponent<ui::Edit>();
    EXPECT_EQ(ControlText(*loose, "TF2Button", "sKey", "built in"), "built in");
    test::ControlsForm f;
    f.app.setTextSource(&texts);
    EXPECT_EQ(ControlText(f.make<ui::Edit>("edOnForm"), "TF2Button", "sKey", "built in"), "TF2Button/sKey");
}

}  // namespace
}  // namespace corvane
