// The encoder behind the GIF fixtures: screen, optional maps, control blocks, plain or interlaced rows.
#include "tests/support/GifWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace {

// Encodes a GifSpec into GIF bytes in memory with giflib. encodeGif opens the encoder with its
// output vector as user data, so whatever giflib writes comes through appendBytes onto the
// vector's end. The screen descriptor goes first, then each frame's optional control block,
// descriptor and rows. A failed giflib call ends the encoding with an exception. The text and file
// writers wrap encodeGif.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// Gives null for no colours, which giflib takes as no map. Otherwise the size doubles from 2 until
// the colours fit, and black fills the rest: 5 colours make 8 entries, the last three black. The
// caller frees the map.
ColorMapObject* makeMap(const std::vector<uint32_t>& colours)
{
    if (colours.empty()) return nullptr;
    int size = 2;
    while (size < int(colours.size())) size *= 2;
    std::vector<GifColorType> entries(std::size_t(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{GifByteType(colours[i] >> 16), GifByteType(colours[i] >> 8), GifByteType(colours[i])};
    return GifMakeMapObject(size, entries.data());
}

// The rows of an interlaced image in the order they are stored: every 8th from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
std::vector<int> storedRowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    // Height 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. giflib writes rows as they
    // come, so the caller must do this ordering.
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
    return rows;
}

void check(int status, const char* what)
{
    if (status != GIF_OK) throw std::runtime_error(std::string("GIF encoder: ") + what);
}

} // namespace

GifFrameSpec solidFrame(int left, int top, int width, int height, uint8_t index)
{
    GifFrameSpec frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.indices.assign(std::size_t(width) * std::size_t(height), index);
    return frame;
}

std::vector<uint8_t> encodeGif(const GifSpec& spec)
{
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, appendBytes, &error);
    if (!gif) throw std::runtime_error("GIF encoder: open");
    // Control blocks belong to GIF89a, and the version goes out with the screen descriptor, so it
    // is set before that.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = makeMap(spec.globalMap);
    check(EGifPutScreenDesc(gif, spec.width, spec.height, 8, spec.background, global), "screen");
    // giflib keeps its own copy of the map, so this one can go at once.
    GifFreeMapObject(global);
    for (const GifFrameSpec& frame : spec.frames) {
        if (frame.graphicControl) {
            const bool transparent = frame.transparentIndex >= 0;
            // Disposal sits above the transparency flag in bit 0, and the delay is low byte first:
            // disposal 2 with transparency gives 9, delay 300 gives 0x2C, 0x01.
            const GifByteType control[4] = {GifByteType((frame.disposal & 7) << 2 | (transparent ? 1 : 0)),
                                            GifByteType(frame.delay & 0xFF), GifByteType((frame.delay >> 8) & 0xFF),
                                            GifByteType(transparent ? frame.transparentIndex : 0)};
            check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), "control block");
        }
        ColorMapObject* local = makeMap(frame.localMap);
        check(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local),
              "image descriptor");
        GifFreeMapObject(local);
        std::vector<GifPixelType> row(std::size_t(frame.width));
        for (int y : storedRowOrder(frame.height, frame.interlaced)) {
            // `indices` must hold width × height entries. EGifPutLine may mask the pixels in
            // place, so it gets a copy of the row.
            std::copy_n(frame.indices.begin() + std::ptrdiff_t(y) * frame.width, frame.width, row.begin());
            check(EGifPutLine(gif, row.data(), frame.width), "row");
        }
    }
    // Closing writes the trailer; the bytes are complete only after it.
    check(EGifCloseFile(gif, &error), "close");
    return bytes;
}

std::string encodeGifText(const GifSpec& spec)
{
    const std::vector<uint8_t> bytes = encodeGif(spec);
    return std::string(bytes.begin(), bytes.end());
}

std::string writeGifFile(const std::string& path, const GifSpec& spec)
{
    const std::vector<uint8_t> bytes = encodeGif(spec);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

} // namespace testing_support
