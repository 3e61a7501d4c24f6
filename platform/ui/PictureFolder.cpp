/*
 * Indexes the PNG files of one folder by the number at the start of each file name, then decodes a
 * picture on request through libpng's simplified API into a Picture's 32-bit pixel words. The
 * folder is scanned once, when the store is built; files added later are not seen. Because the map
 * is ordered, the highest id is its last key.
 */
#include "platform/ui/PictureFolder.h"

#include <charconv>
#include <cstring>
#include <string>

#include <png.h>

namespace corvane::ui {

namespace {

// The number a picture file's name starts with ("63-..." gives 63); 0 for
// a file that is not a numbered picture.
int numberOf(const std::filesystem::path& file) {
    // The extension comparison is case-sensitive, so a ".PNG" file is not counted.
    if (file.extension() != ".png") return 0;
    const std::string name = file.filename().string();
    int number = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // "63-x.png" parses to 63 and stops at the dash. "63.png" stops at a dot and is rejected, as
    // are "0-..." and "-3-...".
    if (error != std::errc() || end == name.data() || *end != '-' || number <= 0) return 0;
    return number;
}

// libpng's reader, freed whatever happens.
struct PngImage {
    png_image image;
    PngImage() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

PictureFolder::PictureFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code overload turns a missing or unreadable folder into an empty iteration instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (const int number = numberOf(entry.path()); number > 0 && entry.is_regular_file(error))
            files_.emplace(number, entry.path());
}

// Ids below the maximum may have no file.
int PictureFolder::maxPictureId() const { return files_.empty() ? 0 : files_.rbegin()->first; }

bool PictureFolder::loadPicture(int id, Picture& picture) const {
    auto it = files_.find(id);
    if (it == files_.end()) return false;
    PngImage png;
    if (!png_image_begin_read_from_file(&png.image, it->second.c_str())) return false;
    // Blue, green, red, alpha bytes are 0xAARRGGBB words on this machine.
    png.image.format = PNG_FORMAT_BGRA;
    Picture read;
    read.width = static_cast<int>(png.image.width);
    read.height = static_cast<int>(png.image.height);
    // One pixel word per pixel; the product is taken in size_t to avoid int overflow.
    read.argb.resize(static_cast<std::size_t>(read.width) * static_cast<std::size_t>(read.height));
    // Decodes into a local Picture with a row stride of 0, which lets libpng use the natural
    // stride, so the caller's picture is replaced only on success.
    if (read.isEmpty() || !png_image_finish_read(&png.image, nullptr, read.argb.data(), 0, nullptr)) return false;
    picture = std::move(read);
    return true;
}

}  // namespace corvane::ui
