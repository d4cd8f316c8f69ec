// One guestbook note: its author, the author's name and gender, time, text and photo.
#pragma once

#include "engine/base/Ref.h"

#include <cstdint>
#include <string>

class RoleBoardItem : public engine::Ref {
public:
    explicit RoleBoardItem(int64_t uid = -1) : uid(uid) {}
    static RoleBoardItem* create(int64_t uid);

    // "RoleBoard_" + md5(url) + "_" + the last path component; empty when the address has no
    // "/" or ends with one, since such an address names no file to cache, and empty when the
    // ID would hold a NUL or a backslash or pass kMaxImageIdLength bytes.
    static constexpr size_t kMaxImageIdLength = 100;
    static std::string getImageID(const std::string& url);
    // Where the card's online picture stores the downloaded photo; computed once.
    const std::string& getImagePath();
    bool hasDownloaded();

    int64_t uid;
    std::string name;
    int gender = 0; // non-zero: female
    int64_t time = 0;
    std::string text;
    std::string photoUrl;

private:
    std::string imagePath_;
};
