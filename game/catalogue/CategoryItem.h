// One node of the two-level catalogue tree: a top category or a sub-category.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

class CategoryItem {
public:
    CategoryItem() = default;
    CategoryItem(int id, const std::string& description, int parentId);

    // All six members "id", "parent_id", "priority", "description", "version" and
    // "min_app_version" must be present.
    bool readFrom(const rapidjson::Value& value);
    bool writeTo(rapidjson::Value& value, rapidjson::Document& doc) const;

    bool IsBelongToCategory(int categoryId) const;
    // Shipped categories resolve through the search paths, downloaded ones inside their package.
    std::string getIconFile(const std::string& name) const;

    static std::vector<CategoryItem> getSubCategoryItemsWithCategoryID(
        int parentId, const std::vector<CategoryItem>& list);
    static void sortCategorys(std::vector<CategoryItem>& list);
    static bool categoryComparisonPriority(const CategoryItem& a, const CategoryItem& b);

    int getId() const { return id_; }
    void setId(int id) { id_ = id; }
    int getParentId() const { return parentId_; }
    void setParentId(int id) { parentId_ = id; }
    const std::string& getDescription() const { return description_; }
    void setDescription(const std::string& text) { description_ = text; }
    int getPriority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }
    bool isInternal() const { return isInternal_; }
    void setInternal(bool internal) { isInternal_ = internal; }
    int getVersion() const { return version_; }
    void setVersion(int version) { version_ = version; }
    int getMinAppVersion() const { return minAppVersion_; }
    void setMinAppVersion(int version) { minAppVersion_ = version; }
    // A caller's own text, carried with copies and never stored in JSON.
    const std::string& getSpareText() const { return spareText_; }
    void setSpareText(const std::string& text) { spareText_ = text; }

private:
    int id_ = 0;
    int parentId_ = 0;
    std::string description_;
    int priority_ = 0;
    bool isInternal_ = true;
    int version_ = -1;
    int minAppVersion_ = -1;
    std::string spareText_;
};
