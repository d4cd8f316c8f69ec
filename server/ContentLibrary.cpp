// The room content the server seeds from and serves.
#include "server/ContentLibrary.h"

#include "server/ServerLog.h"

#include <minizip/zip.h>
// RapidJSON's iterators compare in a way C++20 reads two ways; clang warns about each use.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wambiguous-reversed-operator"
#endif
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace server {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string. Empty text is no valid JSON, so the
// callers that parse it treat a missing file like a broken one.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Writes a zip with a single entry under a temporary name and renames it at the end, so a failed
// write never replaces an earlier zip at the final path.
bool writeZip(const fs::path& path, const std::string& entry, const std::string& data)
{
    const fs::path temp = path.string() + ".tmp";
    zipFile zip = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    zip_fileinfo info{}; // a fixed time stamp keeps the file the same from run to run
    // Zip dates begin in 1980 and minizip counts months from 0, so this is 1 January 1980.
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_year = 1980;
    bool ok = zipOpenNewFileInZip(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
    // The close call stands before "&& ok" so that it runs even after an earlier failure; the
    // other way round, a failed write would leave the archive handle open.
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    std::error_code ec;
    // The server's files are its user's alone, whatever the process's umask.
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    if (ok)
        fs::rename(temp, path, ec);
    return ok && !ec;
}

} // namespace

// The pointer is a JSON Pointer to the array, such as "/decoration". Text that does not parse, a
// pointer that leads nowhere and a value that is no array all give an empty list, so callers test
// only for empty().
std::vector<KessaHouse::Protocol_FurnitureItem> furnitureFromContent(const std::string& json, const char* pointer)
{
    std::vector<KessaHouse::Protocol_FurnitureItem> items;
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError())
        return items;
    const rapidjson::Value* list = rapidjson::Pointer(pointer).Get(doc);
    if (!list || !list->IsArray())
        return items;
    std::map<int32_t, int32_t> counts;
    for (const auto& entry : list->GetArray()) {
        // An entry without an integer ID is dropped alone; the rest of the room still loads.
        if (!entry.IsObject() || !entry.HasMember("id") || !entry["id"].IsInt())
            continue;
        KessaHouse::Protocol_FurnitureItem item;
        item.itemId = entry["id"].GetInt();
        // Numbers the copies of one item from 0 in list order: IDs 5, 7, 5 get the indexes 0, 0,
        // 1. Skipped entries use up no number.
        item.index = counts[item.itemId]++;
        // A missing or non-integer rotation becomes 2.
        item.rotation = static_cast<int8_t>(entry.HasMember("rotation") && entry["rotation"].IsInt()
                                                ? entry["rotation"].GetInt()
                                                : 2);
        // Each coordinate is read on its own, and a missing one keeps the record's default.
        // Fractions are cut toward zero, so 3.9 becomes 3; z is already in hundredths and is not
        // scaled.
        if (entry.HasMember("position") && entry["position"].IsObject()) {
            const auto& p = entry["position"];
            if (p.HasMember("x") && p["x"].IsNumber())
                item.x = static_cast<int16_t>(p["x"].GetDouble());
            if (p.HasMember("y") && p["y"].IsNumber())
                item.y = static_cast<int16_t>(p["y"].GetDouble());
            if (p.HasMember("z") && p["z"].IsNumber())
                item.z100 = static_cast<int16_t>(p["z"].GetDouble());
        }
        items.push_back(item);
    }
    return items;
}

// The lists directory must exist before buildLists() writes into it. An error in creating it is
// not reported here but shows up as "cannot write" for each zip. readRooms() comes after
// buildLists(), so where both material lists hold the same clothing or face ID, the packaged entry
// overwrites the served one.
ContentLibrary::ContentLibrary(const ServerConfig& config)
    : _contentDir(config.contentDir), _listsDir(config.dataDir + "/lists")
{
    std::error_code ec;
    fs::create_directories(_listsDir, ec);
    fs::permissions(_listsDir, fs::perms::owner_all, fs::perm_options::replace, ec);
    buildLists(config.baseUrl);
    readRooms();
    readMapSize();
    _tasks = readTaskRules(readFile(_contentDir + "/Task.json"));
    if (_tasks.empty())
        logLine("content: no tasks in Task.json");
}

DecorationFacts ContentLibrary::decorationFacts(int32_t id) const
{
    auto it = _facts.find(id);
    return it == _facts.end() ? DecorationFacts{} : it->second;
}

void ContentLibrary::readMapSize()
{
    // The map element's own width and height attributes; the tile sizes come after them.
    const std::string tmx = readFile(_contentDir + "/RoomScene.tmx");
    std::smatch m;
    // "[^>]*?" keeps the match inside the map tag, and the "\s" before each name stops tilewidth
    // and tileheight from matching. Width has to come before height. At most four digits are
    // accepted, so std::stoi below cannot overflow.
    static const std::regex mapElement(R"re(<map\b[^>]*?\swidth="(\d{1,4})"[^>]*?\sheight="(\d{1,4})")re");
    if (!std::regex_search(tmx, m, mapElement)) {
        logLine("content: no map size in RoomScene.tmx, room positions are not checked");
        // Both sizes stay 0, which is how a caller can tell that the map size is unknown.
        return;
    }
    _mapWidth = std::stoi(m[1]);
    _mapHeight = std::stoi(m[2]);
}

// Turns each list named in the manifest into a zip that clients can fetch: read, make addresses
// absolute, write out again, zip, and only then announce in _lists. The material list also feeds
// the decoration and wearable tables on the way.
void ContentLibrary::buildLists(const std::string& baseUrl)
{
    const std::string served = _contentDir + "/served";
    rapidjson::Document manifest;
    const std::string text = readFile(served + "/manifest.json");
    manifest.Parse(text.c_str(), text.size());
    if (manifest.HasParseError() || !manifest.IsObject()) {
        logLine("content: no served/manifest.json under " + _contentDir + ", no fresh lists");
        return;
    }
    // The manifest names the item fields that hold addresses; without this array the lists are
    // served with their addresses unchanged.
    std::vector<std::string> addressKeys;
    if (manifest.HasMember("address_keys") && manifest["address_keys"].IsArray())
        for (const auto& k : manifest["address_keys"].GetArray())
            if (k.IsString())
                addressKeys.emplace_back(k.GetString());

    // The two lists stand alone: a fault in one skips it with "continue" and the other is still
    // built.
    for (const char* name : {"category", "material"}) {
        if (!manifest.HasMember(name) || !manifest[name].IsObject())
            continue;
        const auto& entry = manifest[name];
        if (!entry.HasMember("version") || !entry["version"].IsUint() || !entry.HasMember("list") ||
            !entry["list"].IsString() || !entry.HasMember("zip_entry") || !entry["zip_entry"].IsString())
            continue;
        rapidjson::Document list;
        const std::string body = readFile(served + "/" + entry["list"].GetString());
        list.Parse(body.c_str(), body.size());
        if (list.HasParseError() || !list.IsObject()) {
            logLine(std::string("content: the ") + name + " list does not parse");
            continue;
        }
        // Relative addresses become absolute ones under this server's content path.
        for (auto& section : list.GetObject()) {
            if (!section.value.IsArray())
                continue;
            for (auto& item : section.value.GetArray()) {
                if (!item.IsObject())
                    continue;
                for (const auto& key : addressKeys) {
                    auto it = item.FindMember(key.c_str());
                    if (it == item.MemberEnd() || !it->value.IsString())
                        continue;
                    // With the base address B, "a/1.png" becomes "B/content/a/1.png". The value is
                    // joined as it stands, so it must be relative.
                    const std::string absolute = baseUrl + "/content/" + it->value.GetString();
                    // Passing the allocator makes RapidJSON copy the text; without the copy the
                    // document would point into a local string that is gone before the list is
                    // written out.
                    it->value.SetString(absolute.c_str(), static_cast<rapidjson::SizeType>(absolute.size()),
                                        list.GetAllocator());
                }
            }
        }
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        list.Accept(writer);
        if (std::string(name) == "material") {
            // Takes the text as read, not the rewritten document; the wearable fields are not
            // addresses. This happens before the zip is written, so the tables are filled even if
            // writing fails.
            readWearables(body);
            // What the fresh list offers is placed in rooms as well as what the game ships with.
            if (list.HasMember("decoration") && list["decoration"].IsArray())
                for (const auto& item : list["decoration"].GetArray())
                    if (item.IsObject() && item.HasMember("id") && item["id"].IsInt())
                        _decorations.insert(item["id"].GetInt());
        }

        ServedList served_list;
        served_list.name = name;
        served_list.version = entry["version"].GetUint();
        // The version is part of the name, so version 7 of the material list is "material-7.zip"
        // and a new version gets a new address.
        served_list.fileName = std::string(name) + "-" + std::to_string(served_list.version) + ".zip";
        served_list.url = baseUrl + "/lists/" + served_list.fileName;
        if (!writeZip(fs::path(_listsDir) / served_list.fileName, entry["zip_entry"].GetString(),
                      std::string(buffer.GetString(), buffer.GetSize()))) {
            logLine("content: cannot write " + served_list.fileName);
            continue;
        }
        // Reached only once the zip is in place, so lists() names no file that failed to be
        // written.
        _lists.push_back(served_list);
    }
}

// Loads the starter room, then goes through the packaged material list twice: first for the facts
// of every decoration, then for the suits. A missing material list leaves the starter room usable.
void ContentLibrary::readRooms()
{
    _starterRoom = furnitureFromContent(readFile(_contentDir + "/visit_room.json"), "/female/furniture");
    if (_starterRoom.empty())
        logLine("content: no starter room in visit_room.json");

    rapidjson::Document material;
    const std::string text = readFile(_contentDir + "/material.json");
    // Stands before the checks on "decoration", so clothing and face parts load even when that
    // section is missing.
    readWearables(text);
    material.Parse(text.c_str(), text.size());
    if (material.HasParseError() || !material.IsObject() || !material.HasMember("decoration") ||
        !material["decoration"].IsArray())
        return;
    for (const auto& entry : material["decoration"].GetArray()) {
        if (!entry.IsObject() || !entry.HasMember("id") || !entry["id"].IsInt())
            continue;
        const int32_t id = entry["id"].GetInt();
        _decorations.insert(id);
        // operator[] creates the record with its defaults, so a decoration without a category or a
        // file of its own still has an entry.
        DecorationFacts& facts = _facts[id];
        if (entry.HasMember("category_id") && entry["category_id"].IsInt())
            facts.category = entry["category_id"].GetInt();
        // The bubble belongs to the item's own record, beside its pictures.
        rapidjson::Document record;
        // Each item has a directory named after its ID: 1001 is read from "1001/1001.json". A
        // missing file fails to parse and leaves bubbleId at its default.
        const std::string text = readFile(_contentDir + "/" + std::to_string(id) + "/" + std::to_string(id) + ".json");
        record.Parse(text.c_str(), text.size());
        if (!record.HasParseError() && record.IsObject() && record.HasMember("bubble_id") && record["bubble_id"].IsInt())
            facts.bubbleId = record["bubble_id"].GetInt();
    }
    for (const auto& entry : material["decoration"].GetArray()) {
        // Suits are the entries of category 10; each is a whole room.
        if (!entry.IsObject() || !entry.HasMember("category_id") || !entry["category_id"].IsInt() ||
            entry["category_id"].GetInt() != 10 || !entry.HasMember("id") || !entry["id"].IsInt())
            continue;
        const std::string id = std::to_string(entry["id"].GetInt());
        // A suit's room is the "decoration" array in its own file. Suits without usable furniture
        // are left out, so each room in suits() holds at least one item.
        auto room = furnitureFromContent(readFile(_contentDir + "/" + id + "/" + id + ".json"), "/decoration");
        if (!room.empty())
            _suits.push_back(std::move(room));
    }
}

// Runs for the served material list and for the packaged one, adding to the same maps; an ID met
// again takes the later entry's values.
void ContentLibrary::readWearables(const std::string& listText)
{
    rapidjson::Document list;
    list.Parse(listText.c_str(), listText.size());
    if (list.HasParseError() || !list.IsObject())
        return;
    // Pairs each section name with the map it fills, so both sections go through the same checks.
    for (const auto& [section, target] : {std::pair{"cloth", &_clothing}, std::pair{"face", &_faceParts}}) {
        if (!list.HasMember(section) || !list[section].IsArray())
            continue;
        for (const auto& entry : list[section].GetArray()) {
            if (!entry.IsObject() || !entry.HasMember("id") || !entry["id"].IsInt() || !entry.HasMember("category_id") ||
                !entry["category_id"].IsInt())
                continue;
            Wearable item;
            const int32_t id = entry["id"].GetInt();
            item.category = entry["category_id"].GetInt();
            item.sexCode = sexCodeOfId(id);
            // Only the bit with value 2 counts: a mask of 3 marks a reward, a mask of 5 does not.
            // Without an integer mask the item is no reward.
            item.reward = entry.HasMember("mask") && entry["mask"].IsInt() && (entry["mask"].GetInt() & 2) != 0;
            (*target)[id] = item;
        }
    }
}

// The pointer leads into the map itself. The maps are filled only during construction, so it stays
// good for as long as the library lives.
const Wearable* ContentLibrary::clothing(int32_t id) const
{
    auto it = _clothing.find(id);
    return it == _clothing.end() ? nullptr : &it->second;
}

const Wearable* ContentLibrary::facePart(int32_t id) const
{
    auto it = _faceParts.find(id);
    return it == _faceParts.end() ? nullptr : &it->second;
}

int sexCodeOfId(int64_t id)
{
    // The first two digits: x1 female, x2 male, anything else both.
    int64_t value = id < 0 ? -id : id;
    // Cuts digits from the right until two are left: 21034 goes 2103, 210, 21, whose last digit 1
    // gives 2 (female). An ID below 100 is used as it is.
    while (value > 99)
        value /= 10;
    switch (value % 10) {
    case 1: return 2;
    case 2: return 1;
    default: return 3;
    }
}

} // namespace server
