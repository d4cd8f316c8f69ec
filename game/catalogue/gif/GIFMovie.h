// One decoded GIF file: its frames' timing and disposal, composited incrementally onto a canvas.
#pragma once

#include "game/catalogue/gif/GifScan.h"
#include "game/catalogue/gif/Movie.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct GifFileType;

// A composited frame: `bitmap` stays valid until the decoder draws another frame.
struct GifFrame {
    Bitmap* bitmap = nullptr;
    int duration = -1; // milliseconds
    int index = -1;
};

class GIFMovie : public Movie {
public:
    // A decoder for the file (which it closes in every case), or none when it cannot be read.
    static std::unique_ptr<GIFMovie> create(std::FILE* file, const GifLimits& limits = GifLimits());
    ~GIFMovie() override;
    GIFMovie(const GIFMovie&) = delete;
    GIFMovie& operator=(const GIFMovie&) = delete;

    bool init(const std::string& path, const GifLimits& limits = GifLimits());
    bool init(std::FILE* file, const GifLimits& limits = GifLimits());

    int getFrameCount() const;
    int getScreenWidth() const;
    int getScreenHeight() const;
    // Composites up to frame `index`; an index outside the file gives a frame with index -1.
    GifFrame getGifFrameByIndex(int index);

    // What the graphic control blocks say of one frame.
    struct FrameControl {
        int duration = 50;
        bool transparent = false;
        int disposal = 0;
        int transparentIndex = -1;
    };
    const FrameControl& getFrameControl(int index) const { return controls_[index]; }

    GIFMovie() = default;

protected:
    bool onGetBitmap(Bitmap* canvas) override;

private:
    void readControls();
    uint32_t paintingColour() const;
    void drawFrame(Bitmap* canvas, int index) const;
    void fillRect(Bitmap* canvas, int index, uint32_t rgba) const;
    bool covers(int frame, int previous) const;

    GifFileType* gif_ = nullptr;
    std::vector<FrameControl> controls_;
    int currentIndex_ = -1;
    int lastDrawnIndex_ = -1;
    uint32_t paintColour_ = 0;
    Bitmap backup_;
};
