// A GIF sprite whose frames are all made once, as textures and sprite frames in the engine caches.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/sprite/SpriteFrame.h"
#include "game/catalogue/gif/GifBase.h"
#include "game/catalogue/gif/GifScan.h"

#include <cstdio>
#include <string>
#include <vector>

// One frame of a sprite; the name is spelled as the rest of the game spells it.
struct GifSprieFrame {
    int duration = 0; // milliseconds
    int index = -1;   // in the file
    engine::RefPtr<engine::SpriteFrame> spriteFrame; // null when its texture could not be made
};

class CacheGif : public GifBase {
public:
    // A sprite showing the first frame, or none when the file is not a GIF or yields no frame.
    static CacheGif* create(const std::string& path);
    ~CacheGif() override;

    using GifBase::init;
    virtual bool init(const std::string& path);
    virtual bool init(std::FILE* file, const std::string& path);
    virtual engine::SpriteFrame* getGifSpriteFrame(Bitmap* bitmap, int index);

    void updateGif(int milliseconds) override;
    std::string getGifFrameName(int index) const override;

    const std::vector<GifSprieFrame>& getFrames() const { return frames_; }
    int getTotalDuration() const { return totalDuration_; }
    int getShownIndex() const { return shownIndex_; }

    // Sizes refused before decoding; tests lower them.
    static GifLimits& limits();

private:
    void addGifSpriteFrame(Bitmap* bitmap, int duration, int index);

    std::vector<GifSprieFrame> frames_;
    int totalDuration_ = 0;
    int playTime_ = 0;
    int shownIndex_ = -1;
};
