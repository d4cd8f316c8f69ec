// Reading, writing and ordering of catalogue categories.
#include "game/catalogue/CategoryItem.h"

#include "engine/platform/FileUtils.h"
#include "game/catalogue/JsonFields.h"
#include "game/catalogue/ResTable.h"

#include <algorithm>

// Converts category records to and from JSON, and filters, orders and finds icons for them. Items
// lie in flat lists without pointers between them; parentId_ alone ties a sub-category to its
// parent. The JSON carries no isInternal_, so readFrom leaves that flag as it was, true by
// default, and getIconFile chooses its folder by it.
CategoryItem::CategoryItem(int id, const std::string& description, int parentId)
    : id_(id), parentId_(parentId), description_(description)
{
}

bool CategoryItem::readFrom(const rapidjson::Value& value)
{
    if (!value.IsObject()) return false;
    for (const char* key : {"id", "parent_id", "priority", "description", "version", "min_app_version"}) {
        if (!json::has(value, key)) return false;
    }
    id_ = json::getInt(value, "id", -1);
    parentId_ = json::getInt(value, "parent_id", -1);
    // A member that is not an int also reads as -1, so both cases are refused. The two fields are
    // already overwritten when this returns false.
    if (id_ == -1 || parentId_ == -1) return false;
    priority_ = json::getInt(value, "priority", 0);
    description_ = json::getString(value, "description");
    version_ = json::getInt(value, "version", -1);
    minAppVersion_ = json::getInt(value, "min_app_version", -1);
    return true;
}

bool CategoryItem::writeTo(rapidjson::Value& value, rapidjson::Document& doc) const
{
    auto& allocator = doc.GetAllocator();
    value.SetObject();
    value.AddMember("id", id_, allocator);
    value.AddMember("parent_id", parentId_, allocator);
    value.AddMember("priority", priority_, allocator);
    value.AddMember("description", json::string(description_, doc), allocator);
    value.AddMember("version", version_, allocator);
    value.AddMember("min_app_version", minAppVersion_, allocator);
    return true;
}

bool CategoryItem::IsBelongToCategory(int categoryId) const
{
    // A sub-category 12 under parent 3 matches both 12 and 3.
    return categoryId == id_ || categoryId == parentId_;
}

std::string CategoryItem::getIconFile(const std::string& name) const
{
    if (isInternal_) return engine::FileUtils::getInstance()->fullPathForFilename(name);
    return ResTable::getPackageDirectory(id_, false) + "/" + name;
}

std::vector<CategoryItem> CategoryItem::getSubCategoryItemsWithCategoryID(
    int parentId, const std::vector<CategoryItem>& list)
{
    std::vector<CategoryItem> result;
    for (const CategoryItem& item : list) {
        // Matches are copied in list order; sorting them is a separate call.
        if (item.parentId_ == parentId) result.push_back(item);
    }
    return result;
}

void CategoryItem::sortCategorys(std::vector<CategoryItem>& list)
{
    std::stable_sort(list.begin(), list.end(), categoryComparisonPriority);
}

bool CategoryItem::categoryComparisonPriority(const CategoryItem& a, const CategoryItem& b)
{
    // Lower numbers come first: priority 1 with id 9 precedes priority 2 with id 4, and equal
    // priorities fall back to the id.
    if (a.priority_ != b.priority_) return a.priority_ < b.priority_;
    return a.id_ < b.id_;
}
