// .plist sprite sheets into the sprite-frame cache.
#include "engine/sprite/SpriteSheet.h"

#include "engine/base/Log.h"
#include "engine/formats/FormatError.h"
#include "engine/formats/JsonRead.h"
#include "engine/formats/SpriteSheetIndex.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"

#include <optional>

namespace engine {

namespace {

// Turns a sprite-sheet index into entries of the sprite-frame cache and takes them out again by
// name. readIndex resolves and parses the file, and reports a missing or malformed one as an empty
// result after logging it. addFrames then loads the atlas picture and registers the frames, while
// removal parses the index afresh instead of relying on a record of what was loaded.
std::string folderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::optional<SpriteSheetIndex> readIndex(const std::string& plistPath, std::string& fullPath)
{
    fullPath = FileUtils::getInstance()->fullPathForFilename(plistPath);
    if (fullPath.empty()) {
        log("sprite sheet: \"%s\" not found", plistPath.c_str());
        return std::nullopt;
    }
    try {
        return parseSpriteSheetIndex(json::readFileText(fullPath, "sprite sheet"));
    } catch (const FormatError& error) {
        log("sprite sheet: \"%s\": %s", plistPath.c_str(), error.what());
        return std::nullopt;
    }
}

bool addFrames(const std::string& plistPath, const std::string* texturePath)
{
    std::string fullPath;
    std::optional<SpriteSheetIndex> index = readIndex(plistPath, fullPath);
    if (!index) return false;
    // The index names its picture relative to its own folder, taken from the resolved path:
    // "res/ui/a.plist" gives "res/ui/" with the slash kept, ready for appending. A caller's path
    // is used as given.
    std::string picture = texturePath ? *texturePath : folderOf(fullPath) + index->texture;
    Texture* texture = TextureCache::getInstance().addImage(picture);
    if (!texture) {
        log("sprite sheet: atlas \"%s\" of \"%s\" cannot be loaded", picture.c_str(), plistPath.c_str());
        return false;
    }
    for (const SpriteSheetFrame& f : index->frames) {
        // A bad frame is skipped alone; the others still load and the result stays true. Touching
        // the edge is allowed: x 96 plus width 32 fits a picture 128 pixels wide.
        if (f.rect.getMaxX() > texture->getPixelsWide() || f.rect.getMaxY() > texture->getPixelsHigh()) {
            log("sprite sheet: frame \"%s\" of \"%s\" lies outside its atlas", f.name.c_str(), plistPath.c_str());
            continue;
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, f.rect, false, f.offset, f.sourceSize);
        SpriteFrameCache::getInstance().addSpriteFrame(frame, f.name);
    }
    return true;
}

} // namespace

bool addSpriteFramesWithFile(const std::string& plistPath) { return addFrames(plistPath, nullptr); }

bool addSpriteFramesWithFile(const std::string& plistPath, const std::string& texturePath)
{
    return addFrames(plistPath, &texturePath);
}

std::vector<std::string> spriteFrameNamesOfFile(const std::string& plistPath)
{
    std::string fullPath;
    std::vector<std::string> names;
    if (std::optional<SpriteSheetIndex> index = readIndex(plistPath, fullPath))
        for (const SpriteSheetFrame& f : index->frames) names.push_back(f.name);
    return names;
}

// Erases by name alone, so a frame stored later under one of these names by other code goes too.
void removeSpriteFramesFromFile(const std::string& plistPath)
{
    for (const std::string& name : spriteFrameNamesOfFile(plistPath))
        SpriteFrameCache::getInstance().removeSpriteFrameByName(name);
}

} // namespace engine
