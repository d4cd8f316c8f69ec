// The catalogue record of one wearable item or face part, with the paths of its own files.
#pragma once

#include "game/catalogue/MaterialBase.h"

class ClothingMaterial : public MaterialBase {
public:
    static ClothingMaterial* create();
    static ClothingMaterial* create(ClothingMaterial* source);
    ClothingMaterial() = default;

    std::string getIconFile() override;
    bool hasDownLoaded() override;
    void copyTo(MaterialBase* other, bool flag) override;
    MaterialBase* clone() override;
    bool readFrom(const std::string& path, bool faceRecord) override;
    // Needs "id", "category_id", "description", "package_url" and "icon_url".
    bool readFrom(const rapidjson::Value& value, bool faceRecord) override;
    using MaterialBase::writeTo;
    void clearTextureCache() override {}

    virtual bool init();
    virtual bool init(ClothingMaterial* source);
    // An object holding the catalogue keys only.
    virtual bool writeTo(rapidjson::Value& value, rapidjson::Document& doc);

    // `dir` ends in "/".
    void setPackagePath(const std::string& dir);
    std::string getPngFile();
    std::string getPlistFile();
    // The worn item's display file; for a suit, its member list.
    const std::string& getDisplayFile() const { return displayFilePath_; }

    // By category, larger priority, larger id; or (byRecommendation) by recommendation, larger id.
    static void sortClothingMaterial(std::vector<engine::RefPtr<ClothingMaterial>>& list,
                                     int byRecommendation);

    int getLocalId() const { return localId_; }
    void setLocalId(int id) { localId_ = id; }
    const std::string& getImagePath() const { return imagePath_; }

private:
    std::string packageDirectory() const;

    int32_t localId_ = 0;
    std::string imagePath_;
    std::string atlasIndexPath_;
    std::string displayFilePath_;
    std::string clothIconPath_;
};
