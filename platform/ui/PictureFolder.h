#pragma once

// The host's picture store: numbered pictures as PNG files in a folder,
// each named by its number, a dash and what it shows
// ("63-factory-lookup.png"). A picture is read when it is asked for.

#include <filesystem>
#include <map>

#include "platform/ui/Graphics.h"

namespace corvane::ui {

class PictureFolder : public PictureStore {
public:
    // Files whose names do not start with a number and a dash are not
    // pictures of the store; a missing folder makes an empty store.
    explicit PictureFolder(const std::filesystem::path& folder);

    int maxPictureId() const override;
    bool loadPicture(int id, Picture& picture) const override;
    int count() const { return static_cast<int>(files_.size()); }

private:
    std::map<int, std::filesystem::path> files_;
};

}  // namespace corvane::ui
