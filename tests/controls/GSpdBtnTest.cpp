// Glyph speed buttons: pictures by number from the application's store,
// read once the button is on a form that has one; and the glyph library
// the host ships.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "controls/GSpdBtn.h"
#include "platform/ui/PictureFolder.h"
#include "tests/controls/ControlsFixture.h"

namespace corvane {

using controls::TGSpeedButton;
using enum controls::GlyphNumber;

namespace {

class NumberedPictures : public ui::PictureStore {
public:
    int maxPictureId() const override { return 64; }
    bool loadPicture(int id, ui::Picture& p) const override {
        if (id == 13) return false;
        p.width = 32;
        p.height = 16;
        p.argb.assign(32 * 16, 0xFF000000u | static_cast<unsigned>(id));
        return true;
    }
};

TEST(GSpeedButton, PicturesByNumber) {
    test::ControlsForm f;
    NumberedPictures pictures;
    f.app.setPictureStore(&pictures);
    auto& button = f.make<TGSpeedButton>("sbF2");
    struct Case {
        int index;
        std::string caption;
        bool hasPicture;
        int numGlyphs;
    };
    for (const Case& c : {Case{63, "", true, 2}, Case{0, "0", false, 2}, Case{65, "65", false, 2},
                          Case{13, "13", false, 2}, Case{8, "", true, 2}}) {
        SCOPED_TRACE(c.index);
        button.setGlyphIndex(c.index);
        EXPECT_EQ(button.caption(), c.caption);
        EXPECT_EQ(!button.glyph().isEmpty(), c.hasPicture);
        EXPECT_EQ(button.numGlyphs(), c.numGlyphs);
    }
    EXPECT_EQ(f.dialogs.texts, (std::vector<std::string>{"读取 BMP 发生错误"}));
    button.setGlyphIndex(8);  // unchanged: nothing happens
    button.setHintIndex(12);
    EXPECT_EQ(button.prop("HintIndex").toInt(), 12);
    EXPECT_EQ(button.prop("GlyphIndex").toInt(), 8);
}

TEST(GSpeedButton, ThePictureWaitsForAFormWithAStore) {
    NumberedPictures pictures;
    ui::Application app;
    app.setPictureStore(&pictures);

    // Made before its form has the application: read when the form is created.
    auto formPtr = ui::makeComponent<ui::Form>();
    ui::Form& form = *formPtr;
    auto& early = form.create<TGSpeedButton>();
    early.setParent(&form);
    early.setGlyphIndex(11);
    EXPECT_EQ(early.caption(), "11");
    EXPECT_TRUE(early.glyph().isEmpty());
    form.setApplication(&app);
    form.doCreate();
    EXPECT_EQ(early.caption(), "");
    EXPECT_FALSE(early.glyph().isEmpty());

    // Made apart from any form and placed on one afterwards.
    auto late = ui::makeComponent<TGSpeedButton>();
    late->setGlyphIndex(47);
    EXPECT_TRUE(late->glyph().isEmpty());
    late->setParent(&form);
    EXPECT_FALSE(late->glyph().isEmpty());

    // Without a store the number stays as the caption.
    app.setPictureStore(nullptr);
    auto& none = form.create<TGSpeedButton>();
    none.setParent(&form);
    none.setGlyphIndex(4);
    EXPECT_EQ(none.caption(), "4");
    EXPECT_TRUE(none.glyph().isEmpty());
}

TEST(GlyphLibrary, EveryNumberTheFormsUseHasAPicture) {
    const ui::PictureFolder library(std::filesystem::path(CORVANE_DATA_DIR) / "Glyphs");
    const int numbers[] = {
        glyphDeleteSelected, glyphLookup, glyphPhrase, glyphDeleteOne,  glyphFactoryLookup, glyphAdd,  glyphQuery,
        glyphEdit,           glyphDelete, glyphPrint,  glyphFirst,      glyphPrior,         glyphNext, glyphLast,
        glyphRefresh,        glyphSave,   glyphCancel, glyphCalculator, glyphColorFilter};
    EXPECT_EQ(library.count(), static_cast<int>(std::size(numbers)));
    EXPECT_EQ(library.maxPictureId(), glyphColorFilter);
    for (int number : numbers) {
        SCOPED_TRACE(number);
        ui::Picture picture;
        ASSERT_TRUE(library.loadPicture(number, picture));
        const int size = number >= glyphAdd ? 18 : 16;  // tool bar pictures are larger
        EXPECT_EQ(picture.width, size);
        EXPECT_EQ(picture.height, size);
        // The bottom left pixel is the transparent colour: it is clear.
        EXPECT_EQ(picture.argb[static_cast<std::size_t>((size - 1) * size)] >> 24, 0u);
        // And the picture shows something.
        EXPECT_GT(
            std::count_if(picture.argb.begin(), picture.argb.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; }),
            20);
    }
}

}  // namespace
}  // namespace corvane
