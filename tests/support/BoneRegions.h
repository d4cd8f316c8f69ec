// Per-bone pixel checks of a dressed figure in a saved shot: an item's own colour, and where a
// bone of a figure placed like the game's lands in the shot (from boneRectOnScreen).
#pragma once

#include "engine/base/Color.h"
#include "engine/render/Image.h"
#include "tests/support/BoneScreenRect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumicot::test {

// A box of shot pixels, the top row 0, right and bottom excluded.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The most frequent opaque colour of a picture file: each clothing item of the content is drawn
// in one colour of its own, so this is the colour a worn item shows on its bones.
inline std::optional<engine::Color4B> mainColourOfPicture(const std::filesystem::path& picture)
{
    engine::RefPtr<engine::Image> image = engine::Image::create();
    if (!image->initWithImageFile(picture.string())) return std::nullopt;
    std::map<uint32_t, int> counts;
    const uint8_t* data = image->getData();
    const size_t pixels = size_t(image->getWidth()) * image->getHeight();
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = data + 4 * i;
        if (p[3] == 255) ++counts[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
    }
    uint32_t best = 0;
    int most = 0;
    for (auto [rgb, n] : counts) {
        if (n > most) most = n, best = rgb;
    }
    if (most == 0) return std::nullopt;
    return engine::Color4B{uint8_t(best >> 16), uint8_t(best >> 8), uint8_t(best), 255};
}

// The colour of clothing or face item `id`: its atlas "<id>_p.png" is looked for under each of
// `folders` in turn (the content folder, a game's data directory holding what it downloaded).
inline std::optional<engine::Color4B> itemColour(int id, const std::vector<std::filesystem::path>& folders)
{
    namespace fs = std::filesystem;
    const std::string name = std::to_string(id) + "_p.png";
    for (const fs::path& folder : folders) {
        if (fs::exists(folder / std::to_string(id) / name)) return mainColourOfPicture(folder / std::to_string(id) / name);
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().filename() == name) return mainColourOfPicture(it->path());
        }
    }
    return std::nullopt;
}

// Where `bone` of `armature` draws, as pixels of a shot `shotHeight` rows high taken at the
// design size (design y grows upwards, shot rows downwards); nullopt when the bone shows nothing.
inline std::optional<PixelBox> boneRegionInShot(const engine::armature::Armature* armature, const std::string& bone,
                                               int shotHeight)
{
    const std::optional<engine::Rect> rect = boneRectOnScreen(armature, bone);
    if (!rect) return std::nullopt;
    return PixelBox{int(rect->getMinX()), shotHeight - int(rect->getMaxY()), int(rect->getMaxX()) + 1,
                    shotHeight - int(rect->getMinY()) + 1};
}

// Pixels of `image` in `box` within `tolerance` of `colour` on every colour channel.
inline int pixelsNear(const engine::Image& image, PixelBox box, engine::Color4B colour, int tolerance)
{
    box.left = std::max(box.left, 0), box.top = std::max(box.top, 0);
    box.right = std::min(box.right, image.getWidth()), box.bottom = std::min(box.bottom, image.getHeight());
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const uint8_t* p = image.getData() + (size_t(y) * image.getWidth() + x) * 4;
            if (std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance &&
                std::abs(p[2] - colour.b) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace lumicot::test
