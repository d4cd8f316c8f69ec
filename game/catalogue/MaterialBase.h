// The catalogue record every entry (decoration, cloth, face part, suit) derives from.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "game/catalogue/CategoryItem.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

class MaterialBase : public engine::Ref {
public:
    // Mask bit 1 (value 2): a reward entry, listed only once the player owns it.
    static constexpr int kRewardMask = 2;

    static MaterialBase* create();
    MaterialBase() = default;
    ~MaterialBase() override = default;
    bool init() { return true; }

    // The virtual operations keep this order; subclasses append theirs after them.
    virtual std::string getIconFile();
    virtual bool hasDownLoaded();
    // Copies every catalogue field into `other`; the flag is the subclass's own.
    virtual void copyTo(MaterialBase* other, bool flag);
    virtual std::string toString() const;
    // A new record with one reference owned by the caller.
    virtual MaterialBase* clone();
    virtual bool isSuit() const { return false; }
    virtual bool readFrom(const std::string& path, bool flag);
    virtual bool readFrom(const rapidjson::Value& value, bool flag);
    virtual bool writeTo(rapidjson::Value& value, rapidjson::Document& doc, bool flag);
    virtual void clearTextureCache() {}
    virtual void clearThumbCache();

    bool isReward() const { return (mask_ & kRewardMask) != 0; }
    // Against the installed application's version code.
    bool isAppVersionOK() const;
    bool isAppVersionOK(int versionCode) const;

    // 1, 2 or 3 (both) from the second decimal digit of the id.
    static int sexCodeFromId(int id);

    // Mode 0 orders by category and priority, any other mode by recommendation.
    static void sortMaterials(std::vector<engine::RefPtr<MaterialBase>>& list, int mode);
    static bool materialComparisonPriority(const MaterialBase* a, const MaterialBase* b);
    static bool materialComparisonRecommend(const MaterialBase* a, const MaterialBase* b);

    int getSexCode() const { return sexCode_; }
    void setSexCode(int code) { sexCode_ = code; }
    int getId() const { return id_; }
    void setId(int id) { id_ = id; }
    const CategoryItem& getCategory() const { return category_; }
    void setCategory(const CategoryItem& category) { category_ = category; }
    int getCategoryId() const { return categoryId_; }
    void setCategoryId(int id) { categoryId_ = id; }
    const std::string& getDescription() const { return description_; }
    void setDescription(const std::string& text) { description_ = text; }
    const std::string& getIconUrl() const { return iconUrl_; }
    void setIconUrl(const std::string& url) { iconUrl_ = url; }
    const std::string& getPackageUrl() const { return packageUrl_; }
    void setPackageUrl(const std::string& url) { packageUrl_ = url; }
    // The icon's file name, derived from icon_url or the id.
    const std::string& getIconFileName() const { return iconFileName_; }
    int getVersion() const { return version_; }
    void setVersion(int version) { version_ = version; }
    int getMinAppVersion() const { return minAppVersion_; }
    void setMinAppVersion(int version) { minAppVersion_ = version; }
    bool isInternal() const { return isInternal_; }
    void setInternal(bool internal) { isInternal_ = internal; }
    int getPriority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }
    int getRecommendation() const { return recommendation_; }
    void setRecommendation(int value) { recommendation_ = value; }
    int getMask() const { return mask_; }
    void setMask(int mask) { mask_ = mask; }
    int getIsDisplay() const { return isDisplay_; }
    void setIsDisplay(int value) { isDisplay_ = value; }

protected:
    int sexCode_ = 3;
    int id_ = 0;
    CategoryItem category_;
    int categoryId_ = 0;
    std::string description_;
    std::string iconUrl_;
    std::string packageUrl_;
    std::string iconFileName_;
    std::string iconPath_;
    int version_ = 0;
    int minAppVersion_ = 0;
    bool isInternal_ = true;
    int priority_ = 0;
    int recommendation_ = 0;
    int mask_ = 0;
    int isDisplay_ = 1;
};
