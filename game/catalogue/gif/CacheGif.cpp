// Decoding every frame up front, sharing frames between sprites of one file, and playing them.
#include "game/catalogue/gif/CacheGif.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "game/catalogue/gif/GIFMovie.h"
#include "game/catalogue/gif/GifUtils.h"

#include <algorithm>

// Decodes a GIF once and then plays it by switching between ready sprite frames. init opens the
// file and passes each valid frame to addGifSpriteFrame, which builds the timeline and gets its
// picture from getGifSpriteFrame. That method looks in the engine's frame cache first, under a
// name made of path and index, so sprites of one file can share pictures. updateGif then moves
// playTime_ along the summed durations and changes the picture when another frame is due.
CacheGif* CacheGif::create(const std::string& path)
{
    return engine::createAutoreleased<CacheGif>(path);
}

GifLimits& CacheGif::limits()
{
    // One object for all sprites; a change through the returned reference applies to files opened
    // afterwards.
    static GifLimits shared;
    return shared;
}

CacheGif::~CacheGif()
{
    // Only the sprite that registered a frame removes it: a second sprite of the same file only
    // borrowed it.
    auto& frames = engine::SpriteFrameCache::getInstance();
    for (const GifSprieFrame& frame : frames_) {
        if (!frame.spriteFrame) continue;
        const std::string name = getGifFrameName(frame.index);
        if (frames.getSpriteFrameByName(name) != frame.spriteFrame.get()) continue;
        engine::Texture* texture = frame.spriteFrame->getTexture();
        engine::TextureCache::getInstance().removeTexture(texture);
        frames.removeSpriteFramesFromTexture(texture);
    }
}

bool CacheGif::init(const std::string& path)
{
    const std::string full = engine::FileUtils::getInstance()->fullPathForFilename(path);
    // Falls back to the path as given when the lookup finds nothing. Frame names use the
    // unresolved path, so two spellings of one file do not share frames.
    return init(std::fopen((full.empty() ? path : full).c_str(), "rb"), path);
}

bool CacheGif::init(std::FILE* file, const std::string& path)
{
    // Set before any frame is added, because the cache names are built from it.
    gifPath_ = path;
    if (!file) return false;
    if (!GifUtils::isGifFile(file)) {
        // The file is closed here only when it is not a GIF; from GIFMovie::create on, this method
        // no longer touches it.
        std::fclose(file);
        return false;
    }
    std::unique_ptr<GIFMovie> movie = GIFMovie::create(file, limits());
    if (!movie) {
        engine::log("CacheGif: %s is not a readable GIF", path.c_str());
        return false;
    }
    for (int i = 0; i < movie->getFrameCount(); ++i) {
        GifFrame frame = movie->getGifFrameByIndex(i);
        if (frame.bitmap && frame.bitmap->isValid()) addGifSpriteFrame(frame.bitmap, frame.duration, frame.index);
    }
    movie.reset();

    // The first frame with a picture is shown, which need not be the first in the file. A single
    // frame needs no updates.
    auto shown = std::find_if(frames_.begin(), frames_.end(), [](const GifSprieFrame& f) { return bool(f.spriteFrame); });
    if (shown == frames_.end()) return false; // the destructor takes back whatever was cached
    if (!initWithSpriteFrame(shown->spriteFrame.get())) return false;
    shownIndex_ = shown->index;
    if (frames_.size() > 1) scheduleUpdate();
    return true;
}

void CacheGif::addGifSpriteFrame(Bitmap* bitmap, int duration, int index)
{
    if (index == -1) return;
    // A repeated index is dropped, so its duration is not counted twice.
    if (std::any_of(frames_.begin(), frames_.end(), [index](const GifSprieFrame& f) { return f.index == index; })) return;
    GifSprieFrame frame;
    frame.duration = duration;
    frame.index = index;
    frame.spriteFrame = getGifSpriteFrame(bitmap, index);
    // A frame without a picture stays in the timeline: its time still passes while the previous
    // picture remains visible.
    frames_.push_back(frame);
    totalDuration_ += duration;
}

engine::SpriteFrame* CacheGif::getGifSpriteFrame(Bitmap* bitmap, int index)
{
    const std::string name = getGifFrameName(index);
    auto& cache = engine::SpriteFrameCache::getInstance();
    // On a hit the bitmap is not used and no second texture is made.
    if (engine::SpriteFrame* cached = cache.getSpriteFrameByName(name)) return cached;
    engine::Texture* texture = createTexture(bitmap, index, true);
    if (!texture) return nullptr;
    const engine::Rect whole(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(texture, whole);
    if (!frame) return nullptr;
    cache.addSpriteFrame(frame, name);
    return frame;
}

std::string CacheGif::getGifFrameName(int index) const
{
    return gifPath_ + "_" + std::to_string(index);
}

void CacheGif::updateGif(int milliseconds)
{
    // With a total of zero the loop below would subtract nothing and never end.
    if (totalDuration_ <= 0) return;
    playTime_ += milliseconds;
    // A long tick may pass the end more than once; equal to the total still shows the last frame.
    while (playTime_ > totalDuration_) playTime_ -= totalDuration_;
    int sum = 0;
    for (const GifSprieFrame& frame : frames_) {
        sum += frame.duration;
        // With durations 100 and 50, a play time of 100 still shows the first frame, 101 to 150
        // the second, and 151 wraps to 1 and the first again.
        if (sum < playTime_) continue;
        if (frame.index != shownIndex_ && frame.spriteFrame) setSpriteFrame(frame.spriteFrame.get());
        shownIndex_ = frame.index;
        return;
    }
}
