// A small list entry that points at a decoration's catalogue record.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/catalogue/CategoryItem.h"

#include <string>
#include <vector>

class DecorationItem;

class StoreDecorationItem : public engine::Ref {
public:
    static StoreDecorationItem* create(int id, int count, bool flag);
    StoreDecorationItem();
    ~StoreDecorationItem() override;
    bool init() { return true; }

    void copy(const StoreDecorationItem* other);
    DecorationItem* getShopItem(bool refresh = false);
    // The record's category, or a default category when there is no record.
    CategoryItem getCategoryItem();
    // The record's icon file, empty when there is no record.
    std::string getDecoIcon();

    // Mode 0: by category, then larger priority first; any other mode: by recommendation.
    static void sortDecorations(std::vector<engine::RefPtr<StoreDecorationItem>>& list, int mode);
    static bool comparisonPriority(StoreDecorationItem* a, StoreDecorationItem* b);
    static bool comparisonRecommend(StoreDecorationItem* a, StoreDecorationItem* b);

    int getId() const { return id_; }
    int getCount() const { return count_; }
    bool getFlag() const { return flag_; }

private:
    int id_ = 0;
    int count_ = 0;
    bool flag_ = false;
    engine::RefPtr<DecorationItem> shopItem_;
};
