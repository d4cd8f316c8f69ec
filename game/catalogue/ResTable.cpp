// The resource table's lists: reading, merging by version, writing the local copy, and queries.
#include "game/catalogue/ResTable.h"

#include "engine/base/Log.h"
#include "engine/formats/JsonDocument.h"
#include "engine/platform/FileUtils.h"
#include "game/avatar/ClothingMaterial.h"
#include "game/catalogue/JsonFields.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationSuit.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

// Created by the first getInstance() and deleted by destroyInstance(), which also resets it to
// null so that the next getInstance() builds a new table instead of returning a dangling pointer.
ResTable* instance = nullptr;

bool isListName(const std::string& name)
{
    return name == "category" || name == "material" || name == "decoration" || name == "face" ||
           name == "cloth";
}

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the suffix. For "a.png" and ".png" it compares from position 5 - 4 = 1. The match is
// case-sensitive and covers the very end, so "a.png?v=2" does not match.
bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Read failures are not reported here: the text then stays empty and the parse yields no object.
// Callers must therefore test IsObject() before they look up any member.
rapidjson::Document readPlainJson(const std::string& path)
{
    rapidjson::Document doc;
    std::string text;
    if (!path.empty()) engine::json::readTextFile(path, text);
    engine::json::parseText(doc, text);
    return doc;
}

// Suits are not DecorationItems; both live in the decoration maps as MaterialBase.
engine::RefPtr<MaterialBase> newDecorationMaterial(int categoryId, bool fromDownloadedList)
{
    engine::RefPtr<MaterialBase> record;
    if (categoryId == DecorationSuit::kCategoryId) {
        record = new DecorationSuit();
    } else {
        // Kept as a DecorationItem pointer until the flag is set, because the flag is set through
        // the derived type; the RefPtr only knows MaterialBase.
        auto* item = new DecorationItem();
        item->setFromDownloadedList(fromDownloadedList);
        record = item;
    }
    record->release(); // the RefPtr holds the only reference
    return record;
}

// The displayed records of `maps` that `keep` accepts, in map order: the player's own rewards
// (with the priority the player holds them at) sorted first, then the rest; rewards the player
// does not own are left out.
template <class Record, class Keep, class Sort>
std::vector<engine::RefPtr<Record>>
rewardsFirst(const ResTable& table, std::initializer_list<const std::map<int, engine::RefPtr<Record>>*> maps,
             Keep keep, Sort sort)
{
    std::vector<engine::RefPtr<Record>> rewards, normal;
    for (const auto* map : maps) {
        for (const auto& [id, record] : *map) {
            // Hidden records are dropped before the reward test, so owning a reward does not make
            // it visible when its display value is 0.
            if (record->getIsDisplay() == 0 || !keep(*record)) continue;
            if (record->isReward()) {
                if (!table.isMyReward(id)) continue;
                // This writes into the record shared with the table, not into a copy, so the
                // priority stays on it after the query. It has to happen before the sorting below
                // for the order to reflect the player's priorities.
                record->setPriority(table.getMyRewardPriority(id));
                rewards.push_back(record);
            } else {
                normal.push_back(record);
            }
        }
    }
    // The two groups are sorted separately and then joined; one sort over the joined list could
    // mix owned rewards with ordinary records.
    sort(rewards);
    sort(normal);
    rewards.insert(rewards.end(), normal.begin(), normal.end());
    return rewards;
}

// The record `id` of the first of `maps` that holds one, nullptr when none does.
template <class Record>
Record* firstWithId(int id, std::initializer_list<const std::map<int, engine::RefPtr<Record>>*> maps)
{
    // The order of the maps decides which record wins when an id is in several. The result is a
    // plain pointer into the map's reference and gives the caller no ownership.
    for (const auto* map : maps) {
        auto it = map->find(id);
        if (it != map->end()) return it->second.get();
    }
    return nullptr;
}

} // namespace

ResTable* ResTable::getInstance()
{
    if (!instance) instance = new ResTable();
    return instance;
}

void ResTable::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

// Fills the packaged and local lists. Only the local reads set versions_, since that is the
// version compared with the server's. When no local copy has been written yet, the shipped
// *_local.json stands in for it. If the chosen file cannot be read, the version stays -1 and any
// server version from 0 up counts as newer.
void ResTable::init()
{
    versions_["category"] = -1;
    versions_["material"] = -1;
    // Done before the material lists are read, because loadDecorations looks into the package
    // directories to decide how much of a record it can load.
    removeUnfinishedPackages();

    readCategoryList(getCategoryPath(ResLocationPackage), packagedCategories_, true, false);
    std::string localCategories = getCategoryPath(ResLocationLocal);
    if (!doesFileExist(localCategories)) {
        localCategories = engine::FileUtils::getInstance()->fullPathForFilename("category_local.json");
    }
    readCategoryList(localCategories, localCategories_, false, true);

    readMaterialList(getMaterialPath(ResLocationPackage), packagedMaterials_, true, true, false);
    std::string localMaterials = getMaterialPath(ResLocationLocal);
    if (!doesFileExist(localMaterials)) {
        localMaterials = engine::FileUtils::getInstance()->fullPathForFilename("material_local.json");
    }
    readMaterialList(localMaterials, localMaterials_, false, true, true);
}

// Replaces the sections of `target` one by one. A section missing from the file leaves its list as
// it was, while one that is present but not an array empties it. Elements that cannot be read are
// skipped without failing the whole list.
bool ResTable::readCategoryList(const std::string& path, CategoryLists& target, bool internal, bool setVersion)
{
    rapidjson::Document doc = readPlainJson(path);
    if (!doc.IsObject()) return false;
    const std::pair<const char*, CategoryList*> sections[] = {
        {"decoration", &target.decoration}, {"face", &target.face}, {"cloth", &target.cloth}};
    for (const auto& [key, list] : sections) {
        const rapidjson::Value* array = json::member(doc, key);
        if (!array) continue;
        list->clear();
        if (!array->IsArray()) continue;
        for (const rapidjson::Value& element : array->GetArray()) {
            CategoryItem category;
            if (!category.readFrom(element)) continue;
            category.setInternal(internal);
            list->push_back(category);
        }
    }
    // The version is taken only on request and only as an integer; otherwise the previous value
    // stays. Fresh lists are read without it, because adoptFreshList uses the version the server
    // announced.
    if (setVersion && json::member(doc, "version") && doc["version"].IsInt()) {
        versions_["category"] = doc["version"].GetInt();
    }
    return true;
}

// Unlike in readCategoryList, a section that is present but not an array leaves its map untouched.
// `readConfigurations` affects decorations only, and only those that are not internal.
bool ResTable::readMaterialList(const std::string& path, MaterialMaps& target, bool internal,
                                bool readConfigurations, bool setVersion)
{
    rapidjson::Document doc = readPlainJson(path);
    if (!doc.IsObject()) return false;
    if (const rapidjson::Value* list = json::member(doc, "decoration"); list && list->IsArray()) {
        loadDecorations(*list, target.decoration, internal, readConfigurations);
    }
    if (const rapidjson::Value* list = json::member(doc, "cloth"); list && list->IsArray()) {
        loadClothes(*list, target.cloth, internal, false);
    }
    if (const rapidjson::Value* list = json::member(doc, "face"); list && list->IsArray()) {
        loadClothes(*list, target.face, internal, true);
    }
    if (setVersion && json::member(doc, "version") && doc["version"].IsInt()) {
        versions_["material"] = doc["version"].GetInt();
    }
    return true;
}

// Builds each record in two layers: its own configuration, or the list element when there is none,
// and then the list's summary on top. The summary is read first because its category id decides
// which class to create. When an id occurs twice, the later element replaces the earlier one.
void ResTable::loadDecorations(const rapidjson::Value& list, MaterialMap& target, bool internal,
                               bool readConfigurations)
{
    target.clear();
    for (const rapidjson::Value& element : list.GetArray()) {
        MaterialBase summary;
        summary.setInternal(internal);
        if (!summary.readFrom(element, false)) continue;
        const int id = summary.getId();

        engine::RefPtr<MaterialBase> record = newDecorationMaterial(summary.getCategoryId(), !internal);
        if (internal) {
            // The relative name, so that a configuration shipped only as its enciphered twin
            // is found through the search paths too.
            const std::string config = std::to_string(id) + "/" + std::to_string(id) + ".json";
            // A packaged decoration has no fallback: without a readable configuration it is left
            // out of the catalogue. For id 12 the name is "12/12.json".
            if (!record->readFrom(config, false)) continue;
        } else {
            const std::string config = getCongfigPath(id);
            // The order of the tests matters: the file is touched only when configurations are
            // wanted and it exists. A configuration that exists but fails to read counts as
            // incomplete, the same as a missing one.
            bool complete = readConfigurations && doesFileExist(config) && record->readFrom(config, false);
            if (!complete) {
                // Only the catalogue keys until the package is downloaded.
                record = newDecorationMaterial(summary.getCategoryId(), true);
                record->readFrom(element, true);
            }
        }
        // Copied last so that the list's values win over those in the configuration.
        summary.copyTo(record, true);
        record->setInternal(internal);
        target[id] = record;
    }
}

// Clothing is read from the list element alone, with no configuration file. The id is known only
// after a successful read, so the record is stored afterwards; unreadable elements are dropped.
void ResTable::loadClothes(const rapidjson::Value& list, ClothMap& target, bool internal, bool face)
{
    target.clear();
    for (const rapidjson::Value& element : list.GetArray()) {
        engine::RefPtr<ClothingMaterial> record = ClothingMaterial::create();
        record->setInternal(internal);
        if (record->readFrom(element, face)) target[record->getId()] = record;
    }
}

// The local list wins for an id present in both. With local ids 1 and 2 and packaged ids 2 and 3,
// the result holds local 1 and 2 and packaged 3. Sorting comes last so that the added packaged
// categories take their proper places.
ResTable::CategoryList ResTable::mergedCategories(const CategoryList& local, const CategoryList& packaged) const
{
    CategoryList result = local;
    for (const CategoryItem& category : packaged) {
        bool present = std::any_of(result.begin(), result.end(),
                                   [&](const CategoryItem& c) { return c.getId() == category.getId(); });
        if (!present) result.push_back(category);
    }
    CategoryItem::sortCategorys(result);
    return result;
}

ResTable::CategoryList ResTable::getCategoryRoomItems() const
{
    return mergedCategories(localCategories_.decoration, packagedCategories_.decoration);
}

ResTable::CategoryList ResTable::getCategoryRoleItems() const
{
    return mergedCategories(localCategories_.cloth, packagedCategories_.cloth);
}

ResTable::CategoryList ResTable::getCategoryFaceItems() const
{
    return mergedCategories(localCategories_.face, packagedCategories_.face);
}

// Looks through decorations, then cloth, then faces, the local list before the packaged one in
// each. An unknown id gives an item with id -1 rather than an error, so callers must check the id.
CategoryItem ResTable::getCategoryItemById(int id) const
{
    for (const CategoryList* list : {&localCategories_.decoration, &packagedCategories_.decoration,
                                     &localCategories_.cloth, &packagedCategories_.cloth,
                                     &localCategories_.face, &packagedCategories_.face}) {
        for (const CategoryItem& category : *list) {
            if (category.getId() == id) return category;
        }
    }
    return CategoryItem(-1, "", -1);
}

ResTable::MaterialList ResTable::getDecorationItems() const
{
    return rewardsFirst(*this, {&packagedMaterials_.decoration, &localMaterials_.decoration},
                        [](const MaterialBase&) { return true; },
                        [](MaterialList& list) { MaterialBase::sortMaterials(list, 0); });
}

ResTable::ClothList ResTable::filteredClothes(const ClothMap& local, const ClothMap& packaged, int sex) const
{
    // `sex` is a bit mask: with sex 1, a record coded 3 is kept (3 & 1 = 1) and one coded 2 is
    // dropped (2 & 1 = 0). A mask of 0 matches nothing.
    return rewardsFirst(*this, {&local, &packaged},
                        [sex](const ClothingMaterial& record) { return (record.getSexCode() & sex) != 0; },
                        [](ClothList& list) { ClothingMaterial::sortClothingMaterial(list, 0); });
}

ResTable::ClothList ResTable::getClothItems(int sex) const
{
    return filteredClothes(localMaterials_.cloth, packagedMaterials_.cloth, sex);
}

ResTable::ClothList ResTable::getFaceItems(int sex) const
{
    return filteredClothes(localMaterials_.face, packagedMaterials_.face, sex);
}

// A local record hides the packaged one with the same id. The table keeps ownership, and adopting
// a fresh material list replaces the local records, so look the id up again rather than keeping
// the pointer.
MaterialBase* ResTable::getDecorationMaterialById(int id) const
{
    return firstWithId(id, {&localMaterials_.decoration, &packagedMaterials_.decoration});
}

// Null for a suit as well as for an unknown id, since suits share the map but are not
// DecorationItems.
DecorationItem* ResTable::getDecorationItemById(int id) const
{
    return dynamic_cast<DecorationItem*>(getDecorationMaterialById(id));
}

ClothingMaterial* ResTable::getClothItemById(int id) const
{
    return firstWithId(id, {&localMaterials_.cloth, &packagedMaterials_.cloth});
}

ClothingMaterial* ResTable::getFaceItemById(int id) const
{
    return firstWithId(id, {&localMaterials_.face, &packagedMaterials_.face});
}

int ResTable::getResListVersion(const std::string& name) const
{
    auto it = versions_.find(name);
    return it == versions_.end() ? -1 : it->second;
}

// A list the server has not announced gives -1. No local version is below that in adoptFreshList's
// comparison when it starts at -1, so nothing is adopted without an announcement.
int ResTable::getServerResListVersion(const std::string& name) const
{
    auto it = serverResList_.find(name);
    return it == serverResList_.end() ? -1 : it->second.first;
}

// The ending of the address selects what is looked for: a thumbnail file for ".png", a package
// directory for ".zip", and nothing for other endings. List names answer false whatever is on
// disk, because their currency is judged by version and not by presence.
bool ResTable::hasDownloaded(const std::string& name, const std::string& url) const
{
    if (isListName(name)) return false;
    auto* files = engine::FileUtils::getInstance();
    if (endsWith(url, ".png")) return files->isFileExist(getThumbPath(name));
    if (endsWith(url, ".zip")) return files->isDirectoryExist(getPackageDirectory(name, false));
    return false;
}

bool ResTable::hasDownloaded(int id, const std::string& url) const
{
    return hasDownloaded(std::to_string(id), url);
}

void ResTable::addMyReward(int id, int priority)
{
    // The first entry wins: adding an owned reward again does not change its priority.
    if (myRewards_.count(id)) return;
    // A negative priority means "after those already held". With two rewards held, adding id 7
    // with -1 gives it priority 2; the right side is evaluated before the new element is inserted,
    // so the count does not include it.
    myRewards_[id] = priority < 0 ? int(myRewards_.size()) : priority;
}

bool ResTable::isMyReward(int id) const
{
    return myRewards_.count(id) != 0;
}

// 0 is also a valid priority, so use isMyReward to tell an unowned reward from an owned one.
int ResTable::getMyRewardPriority(int id) const
{
    auto it = myRewards_.find(id);
    return it == myRewards_.end() ? 0 : it->second;
}

// True says that `name` is one of the versioned lists, not that the list was taken over: an
// unreadable fresh file also gives true.
bool ResTable::updateLocalResList(const std::string& name)
{
    return adoptFreshList(name) != FreshList::NotAList;
}

// A fresh list that cannot be read is not adopted: taking its version with empty lists would
// wipe the player's catalogue and, the version being current, never fetch it again.
ResTable::FreshList ResTable::adoptFreshList(const std::string& name)
{
    if (name == "category") {
        if (!readCategoryList(getCategoryPath(ResLocationFresh), freshCategories_, false, false)) {
            engine::log("ResTable: the fresh category list cannot be read; the local one is kept");
            return FreshList::Unreadable;
        }
        const int serverVersion = getServerResListVersion("category");
        // Only a strictly newer server version replaces the local list. Otherwise nothing changes
        // on disk, yet the answer is still Adopted because the file was readable.
        if (versions_["category"] < serverVersion) {
            const std::pair<const CategoryList*, const CategoryList*> kinds[] = {
                {&freshCategories_.decoration, &localCategories_.decoration},
                {&freshCategories_.face, &localCategories_.face},
                {&freshCategories_.cloth, &localCategories_.cloth}};
            for (const auto& [fresh, local] : kinds) {
                for (const CategoryItem& category : *fresh) {
                    for (const CategoryItem& old : *local) {
                        // Compared while the old list is still in place. A category going from
                        // version 2 to 3 loses its downloaded files so that they can be fetched
                        // again; one with an equal version keeps them.
                        if (old.getId() == category.getId() && old.getVersion() < category.getVersion()) {
                            deleteResource(old.getId(), "");
                        }
                    }
                }
            }
            localCategories_ = freshCategories_;
            // Set before writing, because writeResListCategory stores this value in the file.
            versions_["category"] = serverVersion;
            writeResListCategory();
        }
        return FreshList::Adopted;
    }
    if (name == "material") {
        if (!readMaterialList(getMaterialPath(ResLocationFresh), freshMaterials_, false, false, false)) {
            engine::log("ResTable: the fresh material list cannot be read; the local one is kept");
            return FreshList::Unreadable;
        }
        const int serverVersion = getServerResListVersion("material");
        if (versions_["material"] < serverVersion) {
            for (auto& [id, fresh] : freshMaterials_.decoration) {
                auto it = localMaterials_.decoration.find(id);
                if (it == localMaterials_.decoration.end()) continue;
                MaterialBase* local = it->second.get();
                // An outdated decoration loses its cached pictures and its files. The fresh
                // record, read without configurations, then holds only the catalogue keys until
                // the new package arrives.
                if (local->getVersion() < fresh->getVersion()) {
                    local->clearThumbCache();
                    local->clearTextureCache();
                    deleteResource(id, "");
                } else {
                    // Same package: keep the shapes already loaded from it.
                    fresh->copyTo(local, true);
                    local->copyTo(fresh, false);
                }
            }
            for (const auto& kind : {std::make_pair(&freshMaterials_.face, &localMaterials_.face),
                               std::make_pair(&freshMaterials_.cloth, &localMaterials_.cloth)}) {
                for (auto& [id, fresh] : *kind.first) {
                    auto it = kind.second->find(id);
                    // Items new to the player and items whose version has not risen need no
                    // cleanup.
                    if (it == kind.second->end() || it->second->getVersion() >= fresh->getVersion()) continue;
                    it->second->clearThumbCache();
                    it->second->clearTextureCache();
                    deleteResource(id, "");
                }
            }
            // Moved only after the comparisons above, which need both generations. The table's
            // references to the old records end here.
            localMaterials_.decoration = std::move(freshMaterials_.decoration);
            localMaterials_.face = std::move(freshMaterials_.face);
            localMaterials_.cloth = std::move(freshMaterials_.cloth);
            // Moved-from maps are valid but their contents are unspecified; this makes them
            // definitely empty.
            freshMaterials_ = {};
            versions_["material"] = serverVersion;
            writeResListMaterial();
        }
        return FreshList::Adopted;
    }
    return FreshList::NotAList;
}

// Checks whether the downloaded package of an id is usable, trying categories, then decorations,
// then clothing. For a decoration it also loads the package's configuration into the existing
// record. False means that none of these found what it needs on disk.
bool ResTable::updateLocalResource(const std::string& name)
{
    char* end = nullptr;
    long value = std::strtol(name.c_str(), &end, 10);
    // The whole name must be a number: "12" gives 12, while "12a" stops at the "a" and gives 0.
    // The upper bound keeps the conversion to int from changing the value.
    const int id = end && *end == '\0' && value > 0 && value <= 0x7fffffff ? int(value) : 0;
    if (id <= 0) {
        engine::log("listID(%s) is not Int...", name.c_str());
        return true;
    }
    auto* files = engine::FileUtils::getInstance();

    // Every category the table knows: the local lists, the packaged ones the queries fall back
    // to, and a fresh list not adopted yet.
    for (const CategoryLists* lists : {&localCategories_, &packagedCategories_, &freshCategories_}) {
        for (const CategoryList* list : {&lists->decoration, &lists->face, &lists->cloth}) {
            for (const CategoryItem& category : *list) {
                if (category.getId() == id && files->isDirectoryExist(getPackageDirectory(id, false))) return true;
            }
        }
    }

    if (MaterialBase* old = getDecorationMaterialById(id); old && !old->isInternal()) {
        const std::string config = getCongfigPath(id);
        if (doesFileExist(config)) {
            engine::RefPtr<MaterialBase> record = newDecorationMaterial(old->getCategoryId(), true);
            if (record->readFrom(config, false)) {
                // The configuration is read into a separate record, so a failed read leaves the
                // old one untouched. The new record receives the catalogue values first and is
                // then copied back into the old object, so pointers already held to it see the
                // loaded package.
                old->copyTo(record, true);
                record->copyTo(old, false);
                return true;
            }
        }
    }
    for (ClothingMaterial* record : {getFaceItemById(id), getClothItemById(id)}) {
        // For clothing the presence of the configuration file is enough; nothing is reloaded into
        // the record.
        if (record && doesFileExist(getCongfigPath(id))) return true;
    }
    return false;
}

// Writes the local categories in the layout readCategoryList reads, with the version beside the
// three sections, so that init restores both together at the next start.
bool ResTable::writeResListCategory()
{
    rapidjson::Document doc;
    doc.SetObject();
    auto& allocator = doc.GetAllocator();
    doc.AddMember("version", versions_["category"], allocator);
    const std::pair<const char*, const CategoryList*> sections[] = {
        {"decoration", &localCategories_.decoration}, {"face", &localCategories_.face}, {"cloth", &localCategories_.cloth}};
    for (const auto& [key, list] : sections) {
        rapidjson::Value array(rapidjson::kArrayType);
        for (const CategoryItem& category : *list) {
            rapidjson::Value value;
            category.writeTo(value, doc);
            // PushBack moves the value into the array and leaves it null, so each category needs
            // its own Value. The memory belongs to the document's allocator, which must outlive
            // the array.
            array.PushBack(value, allocator);
        }
        // StringRef keeps only a pointer to the key. That is enough here because the keys are
        // string literals and outlive the document.
        doc.AddMember(rapidjson::StringRef(key), array, allocator);
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // A document the writer cannot finish must not replace the player's list.
    if (!doc.Accept(writer)) return false;
    return engine::FileUtils::getInstance()->writeStringToFile(buffer.GetString(), getCategoryPath(ResLocationLocal));
}

bool ResTable::writeResListMaterial()
{
    rapidjson::Document doc;
    doc.SetObject();
    auto& allocator = doc.GetAllocator();
    doc.AddMember("version", versions_["material"], allocator);

    rapidjson::Value decorations(rapidjson::kArrayType);
    for (const auto& [id, record] : localMaterials_.decoration) {
        // The file is read back with `internal` false, so a packaged record written here would
        // return as a downloaded one.
        if (record->isInternal()) continue;
        rapidjson::Value value(rapidjson::kObjectType);
        record->writeTo(value, doc, false);
        decorations.PushBack(value, allocator);
    }
    doc.AddMember("decoration", decorations, allocator);
    const std::pair<const char*, const ClothMap*> sections[] = {{"cloth", &localMaterials_.cloth},
                                                                {"face", &localMaterials_.face}};
    // Clothing records are written without an internal test, unlike the decorations above.
    for (const auto& [key, map] : sections) {
        rapidjson::Value array(rapidjson::kArrayType);
        for (const auto& [id, record] : *map) {
            rapidjson::Value value;
            record->writeTo(value, doc);
            array.PushBack(value, allocator);
        }
        doc.AddMember(rapidjson::StringRef(key), array, allocator);
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // A document the writer cannot finish must not replace the player's list.
    if (!doc.Accept(writer)) return false;
    return engine::FileUtils::getInstance()->writeStringToFile(buffer.GetString(), getMaterialPath(ResLocationLocal));
}
