// Whole-picture checks of uploads, done on the file's structure (the server links no image
// library): a PNG's every chunk, its size and its compressed pixels; a JPEG's segments.
#pragma once

#include <string_view>

namespace server {

enum class PictureKind { None, Png, Jpeg };

inline constexpr int kMaxPictureSide = 4096;

// What data is as a whole; None for anything cut short, padded, oversized or inconsistent.
PictureKind checkPicture(std::string_view data);

inline const char* pictureContentType(PictureKind kind)
{
    return kind == PictureKind::Jpeg ? "image/jpeg" : "image/png";
}

} // namespace server
