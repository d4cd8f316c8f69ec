// The guestbook note record.
#include "game/scenes/RoleBoardItem.h"

#include "engine/platform/FileUtils.h"
#include "game/catalogue/MD5.h"
#include "game/catalogue/ResTable.h"

RoleBoardItem* RoleBoardItem::create(int64_t uid)
{
    auto* item = new RoleBoardItem(uid);
    item->autorelease();
    return item;
}

std::string RoleBoardItem::getImageID(const std::string& url)
{
    const size_t slash = url.rfind('/');
    if (slash == std::string::npos || slash + 1 == url.size()) return {};
    // The ID names a file in the thumbnail directory: the address's last component never
    // holds "/", and one with a NUL or a backslash, or too long for a file name on every
    // platform, gets no cached file at all.
    std::string id = "RoleBoard_" + md5(url) + "_" + url.substr(slash + 1);
    if (id.size() > kMaxImageIdLength || id.find('\0') != std::string::npos || id.find('\\') != std::string::npos)
        return {};
    return id;
}

const std::string& RoleBoardItem::getImagePath()
{
    if (imagePath_.empty()) {
        const std::string id = getImageID(photoUrl);
        if (!id.empty()) imagePath_ = ResTable::getThumbPath(id);
    }
    return imagePath_;
}

bool RoleBoardItem::hasDownloaded()
{
    const std::string& path = getImagePath();
    return !path.empty() && engine::FileUtils::getInstance()->isFileExist(path);
}
