// List entries of decorations and their two orderings.
#include "game/room/StoreDecorationItem.h"

#include "game/room/DecorationItem.h"
#include "game/room/DecorationManager.h"

#include <algorithm>

// Pairs a decoration id with a count and a flag, and orders such entries by their catalogue
// records. A record is looked up on first need and then kept, so sorting also fills the caches of
// the entries it compares. Both orderings put entries without a record last, and the category and
// icon getters give them default values.
StoreDecorationItem::StoreDecorationItem() = default;
StoreDecorationItem::~StoreDecorationItem() = default;

StoreDecorationItem* StoreDecorationItem::create(int id, int count, bool flag)
{
    auto* item = engine::createAutoreleased<StoreDecorationItem>();
    item->id_ = id;
    item->count_ = count;
    item->flag_ = flag;
    return item;
}

void StoreDecorationItem::copy(const StoreDecorationItem* other)
{
    if (!other || other == this) return;
    id_ = other->id_;
    count_ = other->count_;
    flag_ = other->flag_;
    // The cached record belongs to the id, so the two are copied together; otherwise the entry
    // could keep the record of its former id.
    shopItem_ = other->shopItem_;
}

DecorationItem* StoreDecorationItem::getShopItem(bool refresh)
{
    if (refresh) shopItem_.reset();
    // A lookup that yields null leaves the cache empty, so the next call tries again.
    if (!shopItem_) shopItem_ = DecorationManager::getInstance()->getShopItemByID(id_);
    return shopItem_.get();
}

CategoryItem StoreDecorationItem::getCategoryItem()
{
    DecorationItem* record = getShopItem();
    return record ? record->getCategory() : CategoryItem();
}

std::string StoreDecorationItem::getDecoIcon()
{
    DecorationItem* record = getShopItem();
    return record ? record->getIconFile() : std::string();
}

bool StoreDecorationItem::comparisonPriority(StoreDecorationItem* a, StoreDecorationItem* b)
{
    DecorationItem* ra = a->getShopItem();
    DecorationItem* rb = b->getShopItem();
    // Two entries without records rank as equal, which the sort needs for a consistent order.
    if (!ra || !rb) return ra && !rb;
    if (ra->getCategory().getId() != rb->getCategory().getId()) {
        return ra->getCategory().getId() < rb->getCategory().getId();
    }
    // Categories ascend by id while priorities descend within one: category 1 with priority 0
    // comes before category 2 with priority 9, which comes before category 2 with priority 4.
    return ra->getPriority() > rb->getPriority();
}

bool StoreDecorationItem::comparisonRecommend(StoreDecorationItem* a, StoreDecorationItem* b)
{
    DecorationItem* ra = a->getShopItem();
    DecorationItem* rb = b->getShopItem();
    return ra && (!rb || rb->getRecommendation() < ra->getRecommendation());
}

void StoreDecorationItem::sortDecorations(std::vector<engine::RefPtr<StoreDecorationItem>>& list, int mode)
{
    auto before = mode == 0 ? comparisonPriority : comparisonRecommend;
    // Entries that rank equal keep their earlier order. The list must hold no null entries, since
    // both comparisons dereference them.
    std::stable_sort(list.begin(), list.end(),
                     [before](const auto& a, const auto& b) { return before(a.get(), b.get()); });
}
