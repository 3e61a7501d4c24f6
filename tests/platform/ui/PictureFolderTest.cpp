// The host's picture store: numbered PNG files of a folder.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <png.h>

#include "platform/ui/PictureFolder.h"
#include "tests/support/TestSupport.h"

namespace corvane::ui {
namespace {

// Writes width x height pixels (0xAARRGGBB) as a PNG file.
void writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint32_t>& argb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, argb.data(), 0, nullptr)) << image.message;
}

TEST(PictureFolder, ReadsNumberedPicturesWithTheirColoursAndClearPixels) {
    test::TempDir dir;
    // 2 x 1: red, then fully clear.
    writePng(dir / "63-factory-lookup.png", 2, 1, {0xFFFF0000u, 0x00000000u});
    writePng(dir / "8-lookup.png", 3, 3, std::vector<std::uint32_t>(9, 0xFF3465A4u));
    writePng(dir / "readme.png", 1, 1, {0xFF000000u});  // no number: not a picture of the store
    writePng(dir / "9.png", 1, 1, {0xFF000000u});       // no dash and name
    test::writeFile(dir / "11-phrase.png", "not a PNG file");
    test::writeFile(dir / "12-notes.txt", "");

    const PictureFolder store(dir.path());
    EXPECT_EQ(store.count(), 3);
    EXPECT_EQ(store.maxPictureId(), 63);

    Picture picture;
    ASSERT_TRUE(store.loadPicture(63, picture));
    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.height, 1);
    EXPECT_EQ(picture.argb, (std::vector<std::uint32_t>{0xFFFF0000u, 0x00000000u}));
    ASSERT_TRUE(store.loadPicture(8, picture));
    EXPECT_EQ(picture.argb.at(4), 0xFF3465A4u);

    Picture untouched;
    EXPECT_FALSE(store.loadPicture(11, untouched));  // a damaged file
    EXPECT_FALSE(store.loadPicture(9, untouched));
    EXPECT_FALSE(store.loadPicture(64, untouched));
    EXPECT_TRUE(untouched.isEmpty());
}

TEST(PictureFolder, AMissingFolderIsAnEmptyStore) {
    test::TempDir dir;
    const PictureFolder store(dir / "Glyphs");
    EXPECT_EQ(store.maxPictureId(), 0);
    Picture picture;
    EXPECT_FALSE(store.loadPicture(1, picture));
}

}  // namespace
}  // namespace corvane::ui
