// A catalogue record that bundles a whole set of placed decorations.
#pragma once

#include "game/catalogue/MaterialBase.h"
#include "game/room/RoomDecorationItem.h"

#include <vector>

class DecorationSuit : public MaterialBase {
public:
    static constexpr int kCategoryId = 10;

    static DecorationSuit* create();
    DecorationSuit() = default;
    bool init() { return true; }

    using MaterialBase::readFrom;
    // Needs a non-empty "decoration" array of placed items; with `summary` only the catalogue
    // keys are read.
    bool readFrom(const rapidjson::Value& value, bool summary) override;
    // Replaces the other suit's items with this one's, unless `baseOnly`.
    void copyTo(MaterialBase* other, bool baseOnly) override;
    MaterialBase* clone() override;
    bool isSuit() const override { return category_.getId() == kCategoryId; }

    const std::vector<engine::RefPtr<RoomDecorationItem>>& getItems() const { return items_; }

private:
    std::vector<engine::RefPtr<RoomDecorationItem>> items_;
};
