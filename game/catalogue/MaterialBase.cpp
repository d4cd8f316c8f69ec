// Reading, writing, copying and ordering of catalogue records, and where their icons live.
#include "game/catalogue/MaterialBase.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "game/app/AppVersion.h"
#include "game/catalogue/JsonFields.h"
#include "game/catalogue/JsonParse.h"
#include "game/catalogue/ResTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Fills a catalogue record from a JSON file or value, writes it back, copies it, and orders lists
// of records. Reading from a path parses the file and passes the root object to the value reader,
// which derives the category, the sex code and the icon's file name from the fields it finds. The
// icon's full path is worked out later, on first request, and kept until the next read. Whether a
// record is internal is not part of the JSON in either direction, yet it decides where the icon is
// looked for and whether a download check is needed.
std::string idFileName(int id)
{
    return std::to_string(id) + ".png";
}

} // namespace

MaterialBase* MaterialBase::create()
{
    return engine::createAutoreleased<MaterialBase>();
}

// Divides the id down to its two leading digits and maps the second one, with 1 and 2 swapped:
// 5104 becomes 51, digit 1, code 2; 1203 becomes 12, digit 2, code 1. Other digits give 3. An id
// of one digit is used as that digit, and the sign is ignored.
int MaterialBase::sexCodeFromId(int id)
{
    // 64 bits so that the lowest int has a magnitude too.
    int64_t value = std::llabs(int64_t(id));
    while (value > 99) value /= 10;
    switch (value % 10) {
    case 1: return 2;
    case 2: return 1;
    default: return 3;
    }
}

std::string MaterialBase::getIconFile()
{
    // Resolved once and then reused, so changing the id or the internal flag after the first call
    // does not move the path; readFrom() clears it.
    if (iconPath_.empty()) {
        iconPath_ = isInternal_ ? engine::FileUtils::getInstance()->fullPathForFilename(iconFileName_)
                                : ResTable::getThumbPath(std::to_string(id_));
    }
    return iconPath_;
}

bool MaterialBase::hasDownLoaded()
{
    if (isInternal_) return true;
    return engine::FileUtils::getInstance()->isDirectoryExist(ResTable::getPackageDirectory(id_, false));
}

void MaterialBase::copyTo(MaterialBase* other, bool)
{
    // A null target or the record itself is left alone without any report.
    if (!other || other == this) return;
    other->sexCode_ = sexCode_;
    other->id_ = id_;
    other->category_ = category_;
    other->categoryId_ = categoryId_;
    other->description_ = description_;
    other->iconUrl_ = iconUrl_;
    other->packageUrl_ = packageUrl_;
    other->iconFileName_ = iconFileName_;
    other->iconPath_ = iconPath_;
    other->version_ = version_;
    other->minAppVersion_ = minAppVersion_;
    other->isInternal_ = isInternal_;
    other->priority_ = priority_;
    other->recommendation_ = recommendation_;
    other->mask_ = mask_;
    other->isDisplay_ = isDisplay_;
}

std::string MaterialBase::toString() const
{
    // Only the numeric lines pass through this buffer; the addresses can be longer and are
    // appended to the string directly.
    char buffer[64];
    std::string text;
    std::snprintf(buffer, sizeof buffer, "id: %d\n", id_);
    text += buffer;
    std::snprintf(buffer, sizeof buffer, "category id: %d\n", category_.getId());
    text += buffer;
    text += "icon_url: " + iconUrl_ + "\n";
    text += "package_url: " + packageUrl_ + "\n";
    std::snprintf(buffer, sizeof buffer, "is_internal: %d\n", isInternal_ ? 1 : 0);
    text += buffer;
    std::snprintf(buffer, sizeof buffer, "version: %d\n", version_);
    text += buffer;
    std::snprintf(buffer, sizeof buffer, "min_app_version: %d\n", minAppVersion_);
    text += buffer;
    return text;
}

MaterialBase* MaterialBase::clone()
{
    auto* copy = new MaterialBase();
    // copyTo() is virtual, so a subclass that overrides it but not this method has its copy step
    // run on a plain base record.
    copyTo(copy, true);
    return copy;
}

bool MaterialBase::readFrom(const std::string& path, bool flag)
{
    rapidjson::Document doc = JsonParse::readFile(path);
    if (doc.HasParseError() || doc.IsNull()) return false;
    // The cast selects the overload taking a value, which also turns down a root that is not an
    // object.
    return readFrom(static_cast<const rapidjson::Value&>(doc), flag);
}

bool MaterialBase::readFrom(const rapidjson::Value& value, bool)
{
    if (!value.IsObject()) return false;
    int id = json::getInt(value, "id", -1);
    int categoryId = json::getInt(value, "category_id", -1);
    // Both ids are required, and -1 stands for absent. The check comes before the first
    // assignment, so a refused value leaves the record as it was.
    if (id == -1 || categoryId == -1) return false;
    id_ = id;
    categoryId_ = categoryId;
    category_ = CategoryItem(categoryId, "", 0);
    sexCode_ = sexCodeFromId(id);
    description_ = json::getString(value, "description");

    if (json::has(value, "icon_url")) {
        iconUrl_ = json::getString(value, "icon_url");
        size_t slash = iconUrl_.rfind('/');
        // An address ending in "pics/7.png" gives "7.png"; one without a slash is taken whole.
        iconFileName_ = slash == std::string::npos ? iconUrl_ : iconUrl_.substr(slash + 1);
    } else {
        iconFileName_ = idFileName(id);
    }
    // Reached with an empty name when the address is empty or ends in a slash; id 1203 then gives
    // "1203.png".
    if (iconFileName_.empty()) iconFileName_ = idFileName(id);
    // The cached path belonged to the previous name or id and has to be resolved anew.
    iconPath_.clear();

    packageUrl_ = json::getString(value, "package_url");
    // The two version fields fall back to their current values, so reading again without them
    // keeps what was known, while the fields below return to fixed defaults.
    version_ = json::getInt(value, "version", version_);
    minAppVersion_ = json::getInt(value, "min_app_version", minAppVersion_);
    priority_ = json::getInt(value, "priority", 0);
    recommendation_ = json::getInt(value, "recommendation", 0);
    mask_ = json::getInt(value, "mask", 0);
    isDisplay_ = json::getInt(value, "isdisplay", 1);
    return true;
}

bool MaterialBase::writeTo(rapidjson::Value& value, rapidjson::Document& doc, bool)
{
    auto& allocator = doc.GetAllocator();
    if (!value.IsObject()) value.SetObject();
    value.AddMember("id", id_, allocator);
    // Taken from the category object, not from the separate category id, so calling
    // setCategoryId() alone does not change what is written.
    value.AddMember("category_id", category_.getId(), allocator);
    value.AddMember("description", json::string(description_, doc), allocator);
    value.AddMember("icon_url", json::string(iconUrl_, doc), allocator);
    value.AddMember("package_url", json::string(packageUrl_, doc), allocator);
    value.AddMember("version", version_, allocator);
    value.AddMember("min_app_version", minAppVersion_, allocator);
    value.AddMember("priority", priority_, allocator);
    value.AddMember("recommendation", recommendation_, allocator);
    value.AddMember("mask", mask_, allocator);
    value.AddMember("isdisplay", isDisplay_, allocator);
    return true;
}

void MaterialBase::clearThumbCache()
{
    engine::TextureCache::getInstance().removeTextureForKey(getIconFile());
}

bool MaterialBase::isAppVersionOK() const
{
    return isAppVersionOK(AppVersion::getInstance()->getVersion(false));
}

bool MaterialBase::isAppVersionOK(int versionCode) const
{
    // No minimum means every build, including one that cannot tell its version (-1).
    return minAppVersion_ <= 0 || versionCode >= minAppVersion_;
}

void MaterialBase::sortMaterials(std::vector<engine::RefPtr<MaterialBase>>& list, int mode)
{
    auto before = mode == 0 ? materialComparisonPriority : materialComparisonRecommend;
    // The sort is stable, so records that compare equal keep their order in the list.
    std::stable_sort(list.begin(), list.end(),
                     [before](const auto& a, const auto& b) { return before(a.get(), b.get()); });
}

bool MaterialBase::materialComparisonPriority(const MaterialBase* a, const MaterialBase* b)
{
    // Categories ascend, but inside one the higher priority comes first, and on a tie the higher
    // id.
    if (a->category_.getId() != b->category_.getId()) return a->category_.getId() < b->category_.getId();
    if (a->priority_ != b->priority_) return a->priority_ > b->priority_;
    return a->id_ > b->id_;
}

bool MaterialBase::materialComparisonRecommend(const MaterialBase* a, const MaterialBase* b)
{
    // Here the smaller number comes first, unlike priority; ties again go to the higher id.
    if (a->recommendation_ != b->recommendation_) return a->recommendation_ < b->recommendation_;
    return a->id_ > b->id_;
}
