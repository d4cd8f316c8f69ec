// Reading a GIF whole through giflib and compositing frames by the GIF89a disposal rules.
#include "game/catalogue/gif/GIFMovie.h"

#include "game/catalogue/gif/GifDrawing.h"

#include <gif_lib.h>

#include <algorithm>

namespace {

// Decodes a whole GIF into memory and composites a requested frame onto one canvas. Opening scans
// the block sizes, lets giflib read the frames, closes the file, then derives the per-frame
// controls and the base colour, in that order because the colour depends on the controls. A frame
// request sets currentIndex_, and onGetBitmap draws forward from lastDrawnIndex_, applying the
// disposal of the frames it passes. The canvas and backup_ carry state between requests, so the
// next frame continues from the last one while a step back starts again at frame 0.
int readFromFile(GifFileType* gif, GifByteType* out, int length)
{
    auto* file = static_cast<std::FILE*>(gif->UserData);
    // A count below `length` is how giflib learns that the data ran out.
    return int(std::fread(out, 1, std::size_t(length), file));
}

// The right and bottom edges are exclusive: Left 2 with Width 3 gives right 5 for columns 2 to 4.
struct FrameRect {
    int left, top, right, bottom;
};

FrameRect rectOf(const GifImageDesc& desc)
{
    return {desc.Left, desc.Top, desc.Left + desc.Width, desc.Top + desc.Height};
}

} // namespace

std::unique_ptr<GIFMovie> GIFMovie::create(std::FILE* file, const GifLimits& limits)
{
    auto movie = std::make_unique<GIFMovie>();
    if (!movie->init(file, limits)) return nullptr;
    return movie;
}

GIFMovie::~GIFMovie()
{
    if (gif_) {
        int error = 0;
        DGifCloseFile(gif_, &error);
    }
}

bool GIFMovie::init(const std::string& path, const GifLimits& limits)
{
    return init(std::fopen(path.c_str(), "rb"), limits);
}

bool GIFMovie::init(std::FILE* file, const GifLimits& limits)
{
    if (!file) return false;
    // giflib allocates each frame's raster from its descriptor before reading a byte of it, so
    // sizes are checked first.
    if (!scanGifBlocks(file, limits).acceptable) {
        std::fclose(file);
        return false;
    }
    int error = 0;
    GifFileType* gif = DGifOpen(file, readFromFile, &error);
    const bool read = gif && DGifSlurp(gif) == GIF_OK;
    // DGifSlurp has already put the frames in memory, and giflib does not close a stream it reads
    // through a callback, so the file is closed here on both outcomes.
    std::fclose(file);
    if (!read) {
        // Reading can fail after DGifOpen succeeded, and the handle must still be released; gif_
        // is assigned only after a complete read.
        if (gif) DGifCloseFile(gif, &error);
        return false;
    }
    gif_ = gif;
    readControls();
    paintColour_ = paintingColour();
    return true;
}

int GIFMovie::getFrameCount() const
{
    return gif_ ? gif_->ImageCount : 0;
}

int GIFMovie::getScreenWidth() const
{
    return gif_ ? gif_->SWidth : 0;
}

int GIFMovie::getScreenHeight() const
{
    return gif_ ? gif_->SHeight : 0;
}

void GIFMovie::readControls()
{
    // One entry per saved image keeps controls_ and SavedImages on the same index; a frame without
    // a control block keeps the defaults.
    controls_.assign(std::size_t(getFrameCount()), FrameControl());
    for (int i = 0; i < getFrameCount(); ++i) {
        const SavedImage& image = gif_->SavedImages[i];
        FrameControl& control = controls_[std::size_t(i)];
        bool timed = false;
        for (int b = 0; b < image.ExtensionBlockCount; ++b) {
            const ExtensionBlock& block = image.ExtensionBlocks[b];
            if (block.Function != GRAPHICS_EXT_FUNC_CODE) continue;
            // The first graphic control block alone decides the duration, while transparency and
            // disposal come from the last one of exactly four bytes.
            if (!timed) {
                timed = true;
                if (block.ByteCount >= 4) {
                    // The delay is little-endian hundredths of a second: bytes 10 and 0 give 100
                    // ms, while a delay of 0 or 3 is raised to 50 ms.
                    const int hundredths = block.Bytes[2] * 256 + block.Bytes[1];
                    control.duration = std::max(50, hundredths * 10);
                }
            }
            if (block.ByteCount == 4) {
                // A packed byte of 0x09 gives transparent = true and disposal (9 >> 2) & 7 = 2.
                control.transparent = block.Bytes[0] & 0x01;
                control.disposal = (block.Bytes[0] >> 2) & 0x07;
                control.transparentIndex = control.transparent ? block.Bytes[3] : -1;
            }
        }
    }
}

// The colour of the empty canvas as 0xRRGGBBAA. It is 0, fully transparent, when the first frame
// has a transparent index, there is no global table or the background index lies outside it;
// otherwise it is opaque.
uint32_t GIFMovie::paintingColour() const
{
    if (getFrameCount() == 0 || controls_[0].transparent || !gif_->SColorMap) return 0;
    const ColorMapObject* map = gif_->SColorMap;
    if (gif_->SBackGroundColor < 0 || gif_->SBackGroundColor >= map->ColorCount) return 0;
    const GifColorType& c = map->Colors[gif_->SBackGroundColor];
    return uint32_t(c.Red) << 24 | uint32_t(c.Green) << 16 | uint32_t(c.Blue) << 8 | 0xFF;
}

GifFrame GIFMovie::getGifFrameByIndex(int index)
{
    GifFrame frame;
    if (index < 0 || index >= getFrameCount()) return frame;
    // onGetBitmap takes its target from currentIndex_, so this is set before the call.
    currentIndex_ = index;
    if (!onGetBitmap(&canvas_)) return frame;
    frame.bitmap = &canvas_;
    frame.duration = controls_[std::size_t(index)].duration;
    frame.index = index;
    return frame;
}

bool GIFMovie::covers(int frame, int previous) const
{
    const FrameRect f = rectOf(gif_->SavedImages[frame].ImageDesc);
    const FrameRect p = rectOf(gif_->SavedImages[previous].ImageDesc);
    return f.left <= p.left && f.right >= p.right && f.top <= p.top && f.bottom >= p.bottom;
}

bool GIFMovie::onGetBitmap(Bitmap* canvas)
{
    if (!gif_ || getFrameCount() == 0) return false;
    // Compared before the new dimensions are written, or a canvas of another size would pass as a
    // match.
    const bool sized = canvas->width == gif_->SWidth && canvas->height == gif_->SHeight;
    canvas->width = gif_->SWidth;
    canvas->height = gif_->SHeight;
    if (canvas->width <= 0 || canvas->height <= 0) return false;
    if (lastDrawnIndex_ >= 0 && lastDrawnIndex_ == currentIndex_ && sized && canvas->isValid()) return true;

    int start = 0;
    if (lastDrawnIndex_ < 0 || !sized || !canvas->isValid()) {
        canvas->allocateBitmap();
        backup_.width = canvas->width;
        backup_.height = canvas->height;
        backup_.allocateBitmap();
    } else {
        // With frame 3 drawn last, a request for 5 runs frames 4 and 5; with 5 drawn last, a
        // request for 2 gives start 6, which becomes 0.
        start = lastDrawnIndex_ + 1;
        if (start > currentIndex_) start = 0; // the animation wrapped
    }
    const int end = std::clamp(currentIndex_, 0, getFrameCount() - 1);

    for (int i = start; i <= end; ++i) {
        const FrameControl& control = controls_[std::size_t(i)];
        if (i == 0) {
            canvas->eraseColor(paintColour_);
            backup_.eraseColor(paintColour_);
        } else {
            const FrameControl& previous = controls_[std::size_t(i - 1)];
            // Disposal is skipped when this frame is opaque and its rectangle contains the
            // previous one, since drawing it overwrites that area.
            if ((previous.disposal == 2 || previous.disposal == 3) && (control.transparent || !covers(i, i - 1))) {
                if (previous.disposal == 2) {
                    fillRect(canvas, i - 1, paintColour_);
                } else {
                    canvas->swap(backup_);
                }
            }
            // Saved after the previous frame's disposal and before this frame is drawn, so backup_
            // holds the picture that has to reappear afterwards.
            if (control.disposal == 3) backup_ = *canvas;
        }
        // A frame removed again before anything shows it is not drawn at all.
        if (i != end && (control.disposal == 2 || control.disposal == 3)) continue;
        drawFrame(canvas, i);
    }
    lastDrawnIndex_ = end;
    return true;
}

void GIFMovie::fillRect(Bitmap* canvas, int index, uint32_t rgba) const
{
    const GifImageDesc& desc = gif_->SavedImages[index].ImageDesc;
    fillCanvasRect(*canvas, desc.Left, desc.Top, desc.Width, desc.Height, rgba);
}

void GIFMovie::drawFrame(Bitmap* canvas, int index) const
{
    const SavedImage& image = gif_->SavedImages[index];
    // A frame's own colour table takes precedence over the global one.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif_->SColorMap;
    if (!map || !image.RasterBits) return;
    GifPalette palette;
    palette.count = map->ColorCount;
    palette.bitsPerPixel = map->BitsPerPixel;
    // GifColorType is three bytes, red, green and blue, which matches the layout GifPalette
    // expects.
    palette.colours = reinterpret_cast<const uint8_t*>(map->Colors);
    drawIndexedFrame(*canvas, image.RasterBits, image.ImageDesc.Left, image.ImageDesc.Top, image.ImageDesc.Width,
                     image.ImageDesc.Height, palette, controls_[std::size_t(index)].transparentIndex);
}
