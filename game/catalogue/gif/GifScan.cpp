// Logical screen, colour tables, image descriptors and sub-block chains, read only for their sizes.
#include "game/catalogue/gif/GifScan.h"

#include <algorithm>
#include <cstdint>

namespace {

bool readBytes(std::FILE* file, uint8_t* out, std::size_t count)
{
    return std::fread(out, 1, count, file) == count;
}

int word(const uint8_t* bytes)
{
    return bytes[0] | (bytes[1] << 8);
}

// Skips a chain of sub-blocks up to its terminator; false when the file ends first.
bool skipSubBlocks(std::FILE* file)
{
    for (;;) {
        const int size = std::fgetc(file);
        if (size == EOF) return false;
        if (size == 0) return true;
        if (std::fseek(file, size, SEEK_CUR) != 0) return false;
    }
}

// An extension's data. giflib reads one more chain after an empty first sub-block, so an
// extension "21 xx 00 00" takes four bytes, and the walk must take them too.
bool skipExtensionData(std::FILE* file)
{
    const int first = std::fgetc(file);
    if (first == EOF) return false;
    if (first > 0 && std::fseek(file, first, SEEK_CUR) != 0) return false;
    return skipSubBlocks(file);
}

bool skipColourTable(std::FILE* file, uint8_t packed)
{
    if (!(packed & 0x80)) return true;
    return std::fseek(file, 3L * (1L << ((packed & 0x07) + 1)), SEEK_CUR) == 0;
}

// Each frame costs its texture (at least a page, so a flood of tiny frames counts too) and its
// raster while the file is decoded.
constexpr std::size_t kLeastFrameCost = 4096;

GifScanResult walk(std::FILE* file, const GifLimits& limits)
{
    GifScanResult result;
    uint8_t header[13];
    if (!readBytes(file, header, sizeof header)) {
        result.acceptable = true; // too short to be anything: the decoder says so
        return result;
    }
    const int screenWidth = word(header + 6), screenHeight = word(header + 8);
    if (screenWidth > limits.maxSide || screenHeight > limits.maxSide) {
        result.reason = "logical screen " + std::to_string(screenWidth) + " x " + std::to_string(screenHeight) +
                        " is larger than " + std::to_string(limits.maxSide);
        return result;
    }
    const std::size_t canvasBytes = std::size_t(screenWidth) * std::size_t(screenHeight) * 4;
    std::size_t total = 2 * canvasBytes; // the canvas and its backup
    result.acceptable = true;
    if (!skipColourTable(file, header[10])) return result;

    for (;;) {
        const int introducer = std::fgetc(file);
        if (introducer == EOF || introducer == 0x3B) return result;
        if (introducer == 0x21) {
            if (std::fgetc(file) == EOF || !skipExtensionData(file)) return result;
            continue;
        }
        if (introducer != 0x2C) return result; // not a block giflib reads either
        uint8_t descriptor[9];
        if (!readBytes(file, descriptor, sizeof descriptor)) return result;
        const int left = word(descriptor), top = word(descriptor + 2);
        const int width = word(descriptor + 4), height = word(descriptor + 6);
        if (width > limits.maxSide || height > limits.maxSide || left + width > limits.maxSide ||
            top + height > limits.maxSide) {
            result.acceptable = false;
            result.reason = "frame " + std::to_string(result.frameCount) + " of " + std::to_string(width) + " x " +
                            std::to_string(height) + " at " + std::to_string(left) + ", " + std::to_string(top) +
                            " reaches beyond " + std::to_string(limits.maxSide);
            return result;
        }
        ++result.frameCount;
        total += std::max(canvasBytes, kLeastFrameCost) + std::size_t(width) * std::size_t(height);
        if (total > limits.maxBytes) {
            result.acceptable = false;
            result.reason = "frames need more than " + std::to_string(limits.maxBytes >> 20) + " MiB";
            return result;
        }
        if (!skipColourTable(file, descriptor[8])) return result;
        if (std::fgetc(file) == EOF || !skipSubBlocks(file)) return result; // LZW code size, data
    }
}

} // namespace

GifScanResult scanGifBlocks(std::FILE* file, const GifLimits& limits)
{
    GifScanResult result;
    if (!file) return result;
    const long start = std::ftell(file);
    result = walk(file, limits);
    std::clearerr(file);
    if (start >= 0) std::fseek(file, start, SEEK_SET);
    return result;
}
