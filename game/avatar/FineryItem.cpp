// Worn items made from clothing records.
#include "game/avatar/FineryItem.h"

#include "game/avatar/CharacterParse.h"

#include <map>

namespace {

// Display files read once per process: an outfit change re-dresses every worn item. Only files
// that gave displays are kept, so an item whose package arrives later is read again then.
std::map<std::string, FineryItem::Displays>& displayCache()
{
    static std::map<std::string, FineryItem::Displays> cache;
    return cache;
}

const FineryItem::Displays& displaysOf(const std::string& path)
{
    auto& cache = displayCache();
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    FineryItem::Displays displays = CharacterParse::loadDisplays(path);
    if (displays.empty()) {
        // The function returns a reference, so the empty answer needs an object that outlives the
        // call; it stays out of the cache.
        static const FineryItem::Displays none;
        return none;
    }
    // The reference points into the map and holds until clearDisplayCache(); create() copies from
    // it at once.
    return cache.emplace(path, std::move(displays)).first->second;
}

} // namespace

void FineryItem::clearDisplayCache()
{
    // Items already made keep their own displays, so only later create() calls read the files
    // again.
    displayCache().clear();
}

FineryItem* FineryItem::create(ClothingMaterial* material)
{
    auto* item = new FineryItem();
    item->autorelease();
    // A null material gives an item with id 0, no paths and no displays, not a null pointer.
    if (!material) return item;
    item->material_ = material;
    // The getters may work out and store the path inside the material on this call.
    item->plistPath_ = material->getPlistFile();
    item->pngPath_ = material->getPngFile();
    item->id_ = material->getId();
    item->localId_ = material->getLocalId();
    item->categoryId_ = material->getCategoryId();
    item->displays_ = displaysOf(material->getDisplayFile());
    return item;
}

FineryItem* FineryItem::create(FineryItem* source)
{
    auto* item = new FineryItem();
    item->autorelease();
    if (!source) return item;
    item->material_ = source->material_;
    item->plistPath_ = source->plistPath_;
    item->pngPath_ = source->pngPath_;
    item->id_ = source->id_;
    item->localId_ = source->localId_;
    item->categoryId_ = source->categoryId_;
    // Taken from the source item, so neither the cache nor the display file is consulted.
    item->displays_ = source->displays_;
    return item;
}

const engine::armature::DisplayData* FineryItem::getDisplay(const std::string& bone) const
{
    // A linear search in file order; if a bone is listed twice, the first entry wins. The pointer
    // refers into this item and must not outlive it.
    for (const auto& [name, display] : displays_) {
        if (name == bone) return &display;
    }
    return nullptr;
}

std::vector<std::string> FineryItem::getBones() const
{
    std::vector<std::string> bones;
    bones.reserve(displays_.size());
    for (const auto& entry : displays_) bones.push_back(entry.first);
    return bones;
}
