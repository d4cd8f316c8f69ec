// Clothing and face records: reading, file paths, copying and ordering.
#include "game/avatar/ClothingMaterial.h"

#include "engine/platform/FileUtils.h"
#include "game/catalogue/JsonFields.h"
#include "game/catalogue/JsonParse.h"
#include "game/catalogue/ResTable.h"

#include <algorithm>

namespace {

// Fills a clothing or face record from JSON and works out where its files lie. readFrom() checks
// the required keys, lets the base class read the record, then derives the paths from the id and
// the internal flag. The icon, image and plist getters derive a path that is still empty on first
// request and keep it. A packaged item uses a folder named after its id, a downloaded one the
// directory ResTable gives. Copies carry the paths along, so they need no second reading.
std::string idPath(const char* format, int id)
{
    char buffer[96];
    // The id is passed twice because the format may name both folder and file: id 12 with
    // "material/%d/%d.png" gives "material/12/12.png". A result over 95 characters would be cut.
    std::snprintf(buffer, sizeof buffer, format, id, id);
    return buffer;
}

// The part file "<id><suffix>": under "<id>/" on the search paths when packaged, in the package
// directory when downloaded.
std::string partFile(bool internal, int id, const std::string& suffix)
{
    const std::string name = std::to_string(id) + suffix;
    return internal ? engine::FileUtils::getInstance()->fullPathForFilename(std::to_string(id) + "/" + name)
                    : ResTable::getPackageDirectory(id, false) + "/" + name;
}

} // namespace

ClothingMaterial* ClothingMaterial::create()
{
    auto* material = new ClothingMaterial();
    material->init();
    material->autorelease();
    return material;
}

ClothingMaterial* ClothingMaterial::create(ClothingMaterial* source)
{
    auto* material = new ClothingMaterial();
    material->init(source);
    material->autorelease();
    return material;
}

bool ClothingMaterial::init()
{
    localId_ = 0;
    imagePath_.clear();
    atlasIndexPath_.clear();
    displayFilePath_.clear();
    clothIconPath_.clear();
    return true;
}

bool ClothingMaterial::init(ClothingMaterial* source)
{
    // Cleared first, so a null source leaves an empty record instead of failing.
    init();
    if (source) source->copyTo(this, true);
    return true;
}

// Unlike create(), this does not autorelease: the caller receives the initial reference and must
// release it.
MaterialBase* ClothingMaterial::clone()
{
    auto* material = new ClothingMaterial();
    material->init(this);
    return material;
}

void ClothingMaterial::copyTo(MaterialBase* other, bool flag)
{
    MaterialBase::copyTo(other, flag);
    auto* target = dynamic_cast<ClothingMaterial*>(other);
    // The cast gives null for a null target or another kind of material; such a target gets no
    // file paths.
    if (!target || target == this) return;
    target->localId_ = localId_;
    target->imagePath_ = imagePath_;
    target->atlasIndexPath_ = atlasIndexPath_;
    target->displayFilePath_ = displayFilePath_;
    target->clothIconPath_ = clothIconPath_;
}

std::string ClothingMaterial::packageDirectory() const
{
    if (isInternal_) return std::to_string(id_) + "/";
    return ResTable::getPackageDirectory(id_, false) + "/";
}

void ClothingMaterial::setPackagePath(const std::string& dir)
{
    const std::string id = std::to_string(id_);
    imagePath_ = dir + id + "_p.png";
    atlasIndexPath_ = dir + id + "_p.plist";
    displayFilePath_ = dir + id + ".json";
}

// A file that cannot be parsed, or holds only null, returns false before any field is touched.
bool ClothingMaterial::readFrom(const std::string& path, bool faceRecord)
{
    rapidjson::Document doc = JsonParse::readFile(path);
    if (doc.HasParseError() || doc.IsNull()) return false;
    return readFrom(static_cast<const rapidjson::Value&>(doc), faceRecord);
}

bool ClothingMaterial::readFrom(const rapidjson::Value& value, bool faceRecord)
{
    if (!value.IsObject()) return false;
    for (const char* key : {"id", "category_id", "description", "package_url", "icon_url"}) {
        if (!json::has(value, key)) return false;
    }
    if (!MaterialBase::readFrom(value, faceRecord)) return false;
    // packageDirectory() builds on id_ and isInternal_, so it may run only after the base class
    // has read the record.
    const std::string dir = packageDirectory();
    if (faceRecord) {
        // A face record keeps just the directory here, and its plist and display paths are left as
        // they were.
        imagePath_ = dir;
    } else {
        setPackagePath(dir);
    }
    clothIconPath_ = isInternal_ ? dir + "dp.png" : ResTable::getThumbPath(id_);
    return true;
}

bool ClothingMaterial::writeTo(rapidjson::Value& value, rapidjson::Document& doc)
{
    value.SetObject();
    return MaterialBase::writeTo(value, doc, false);
}

std::string ClothingMaterial::getIconFile()
{
    // Reached with an empty path when the record was not filled by readFrom(), for example when
    // only an id was set.
    if (clothIconPath_.empty()) {
        clothIconPath_ = isInternal_
            ? engine::FileUtils::getInstance()->fullPathForFilename(idPath("material/%d/%d.png", id_))
            : ResTable::getThumbPath(id_);
    }
    return clothIconPath_;
}

std::string ClothingMaterial::getPngFile()
{
    if (imagePath_.empty()) {
        imagePath_ = partFile(isInternal_, id_, "_p.png");
    }
    return imagePath_;
}

std::string ClothingMaterial::getPlistFile()
{
    if (atlasIndexPath_.empty()) {
        atlasIndexPath_ = partFile(isInternal_, id_, "_p.plist");
    }
    return atlasIndexPath_;
}

bool ClothingMaterial::hasDownLoaded()
{
    if (isInternal_) return true;
    // The package directory's existence stands for the whole download; single files are not looked
    // up.
    return engine::FileUtils::getInstance()->isDirectoryExist(ResTable::getPackageDirectory(id_, false));
}

void ClothingMaterial::sortClothingMaterial(std::vector<engine::RefPtr<ClothingMaterial>>& list,
                                            int byRecommendation)
{
    // Zero selects the priority order, and any other value the recommendation order. The stable
    // sort leaves items that compare equal in their previous order.
    auto before = byRecommendation == 0 ? materialComparisonPriority : materialComparisonRecommend;
    std::stable_sort(list.begin(), list.end(),
                     [before](const auto& a, const auto& b) { return before(a.get(), b.get()); });
}
