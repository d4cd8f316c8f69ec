// The committed catalogue read by the game's own readers: lists, records, pictures, outlines,
// enciphered twins and the downloadable packages.
#include "tests/content/ContentFixture.h"

#include "engine/render/Image.h"
#include "game/catalogue/JsonParse.h"
#include "game/catalogue/TeaCipher.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationSuit.h"

#include <minizip/unzip.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// Loads the committed content through the game's classes and compares the result with the same
// JSON read directly. ResTable is the shared table most tests query, and expectLayersLoad is the
// common check of one item against its record, used for packaged and downloaded items alike. The
// package test runs in two steps: it unzips every archive, then installs the served lists and
// reads the same records through the table. zipEntries gives it a listing of each archive to hold
// the unpacked files against.
struct ZipEntry {
    std::string name;
    uint64_t size = 0;
};

// The entries of an archive as minizip lists them.
std::vector<ZipEntry> zipEntries(const std::string& path)
{
    std::vector<ZipEntry> out;
    unzFile zip = unzOpen64(path.c_str());
    // An archive that does not open gives an empty list, which the package test reports as a
    // failure.
    if (!zip) return out;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        out.push_back({name, info.uncompressed_size});
    }
    unzClose(zip);
    return out;
}

// Every layer of every declared orientation: the picture loads, the outline (when named) was
// read, has the picture's size and lies inside it.
void expectLayersLoad(DecorationItem* item, const rapidjson::Value& config)
{
    // A failed ASSERT in this helper leaves only the helper; the calling test goes on with its
    // next item.
    const std::string what = "decoration " + std::to_string(item->getId());
    // Collected to be compared at the end with what the item offers. The loop finds declared
    // rotations the item lacks; the comparison also finds ones it has but the record does not
    // declare.
    std::set<DecorationRotation> declared;
    for (const rapidjson::Value& q : config["quads"].GetArray()) {
        const DecorationRotation rotation = rotationFromDegrees(q["rotation"].GetInt());
        declared.insert(rotation);
        SCOPED_TRACE(what + " rotation " + std::to_string(q["rotation"].GetInt()));
        ASSERT_TRUE(item->canRotateTo(rotation));
        DecorationQuadItem* quad = item->getQuads().at(rotation).get();
        EXPECT_EQ(quad->getFlipX(), q["flip_x"].GetInt() != 0);
        // The activity place is optional, but a record that gives the position must give the layer
        // too, as it is read without a check of its own.
        if (q.HasMember("activity_position")) {
            EXPECT_EQ(quad->getActivityLayer(), q["activity_layer"].GetInt());
            EXPECT_FLOAT_EQ(quad->getActivityPosition().x, q["activity_position"]["x"].GetFloat());
            EXPECT_FLOAT_EQ(quad->getActivityPosition().y, q["activity_position"]["y"].GetFloat());
        }
        const auto layers = quad->getLayerItems();
        // Must hold before the loop, which looks layers up by the index in the record.
        ASSERT_EQ(layers.size(), q["layers"].Size());
        for (const rapidjson::Value& l : q["layers"].GetArray()) {
            const int index = l["index"].GetInt();
            SCOPED_TRACE("layer " + std::to_string(index));
            // The index doubles as the position in the list, so a quad with two layers can use
            // only 0 and 1.
            DecorationLayerItem* layer = layers.at(size_t(index));
            EXPECT_EQ(layer->getIndex(), index);
            engine::RefPtr<engine::Image> picture = engine::Image::create();
            ASSERT_TRUE(picture->initWithImageFile(item->getImageFile(rotation, index)))
                << item->getImageFile(rotation, index);
            // A layer without a named outline must have no shapes at all, so a stray outline fails
            // as well.
            if (!l.HasMember("physics_body")) {
                EXPECT_TRUE(layer->getShapes().empty());
                continue;
            }
            ASSERT_FALSE(layer->getShapes().empty()) << layer->getPhysicsBody();
            // The layer's size is held against the picture just decoded, because the bounds below
            // are in that picture's pixels.
            EXPECT_EQ(layer->getImageSize(), engine::Size(float(picture->getWidth()), float(picture->getHeight())));
            const float w = float(picture->getWidth()), h = float(picture->getHeight());
            // The slack is one per cent of the width and serves for both axes: a picture 200 wide
            // and 300 high accepts points from −2 to 202 across and −2 to 302 down.
            const float eps = 0.01f * w; // outline coordinates carry four decimals of the width
            for (const DecorationPolygon& polygon : layer->getShapes()) {
                // Fewer than three points enclose no area.
                EXPECT_GE(polygon.size(), 3u);
                for (const engine::Vec2& p : polygon) {
                    EXPECT_TRUE(p.x >= -eps && p.x <= w + eps && p.y >= -eps && p.y <= h + eps)
                        << "(" << p.x << ", " << p.y << ") outside " << w << " x " << h;
                }
            }
        }
    }
    std::set<DecorationRotation> offered;
    for (const auto& [rotation, quad] : item->getQuads()) offered.insert(rotation);
    EXPECT_EQ(offered, declared) << what;
}

// Adds nothing to the fixture; it gives these tests their suite name.
class CatalogueContentTest : public ContentFixture {};

TEST_F(CatalogueContentTest, EveryListLoads)
{
    // Both the packaged and the served lists need an integer version.
    for (const char* name : {"category.json", "category_local.json", "material.json", "material_local.json",
                             "served/lists/category.json", "served/lists/material.json"}) {
        rapidjson::Document doc = contentJson(name);
        ASSERT_TRUE(doc.IsObject()) << name;
        EXPECT_TRUE(doc.HasMember("version") && doc["version"].IsInt()) << name;
    }
    rapidjson::Document categories = contentJson("category.json");
    // The number of categories is held against the plain list, while the versions below are held
    // against the "_local" ones.
    EXPECT_EQ(ResTable::getInstance()->getCategoryRoomItems().size(), categories["decoration"].Size());
    EXPECT_EQ(ResTable::getInstance()->getResListVersion("category"), contentJson("category_local.json")["version"].GetInt());
    EXPECT_EQ(ResTable::getInstance()->getResListVersion("material"), contentJson("material_local.json")["version"].GetInt());

    rapidjson::Document materials = contentJson("material.json");
    // Stops the test when the list is short, since the loop below would pass on an empty one
    // without checking anything.
    ASSERT_GT(materials["decoration"].Size(), 40u);
    for (const rapidjson::Value& e : materials["decoration"].GetArray()) {
        MaterialBase* record = ResTable::getInstance()->getDecorationMaterialById(e["id"].GetInt());
        ASSERT_NE(record, nullptr) << e["id"].GetInt();
        EXPECT_TRUE(record->isInternal());
        EXPECT_EQ(record->getDescription(), e["description"].GetString());
    }
}

TEST_F(CatalogueContentTest, IdsAreUniqueAndEveryCategoryExists)
{
    // Category ID to parent ID, filled from both lists together. emplace reports false for a key
    // already there, so an ID may not appear twice even across the two lists.
    std::map<int, int> parents;
    for (const char* name : {"category.json", "served/lists/category.json"}) {
        rapidjson::Document doc = contentJson(name);
        for (const rapidjson::Value& c : doc["decoration"].GetArray()) {
            EXPECT_TRUE(parents.emplace(c["id"].GetInt(), c["parent_id"].GetInt()).second) << "category " << c["id"].GetInt();
        }
    }
    for (const auto& [id, parent] : parents) {
        // Categories are at most two levels deep: a parent is 0 or a category whose own parent is
        // 0. With 21 under 20 and 20 under 0, both pass; a 22 under 21 would fail. The count comes
        // first because operator[] would add a missing parent to the map being walked.
        EXPECT_TRUE(parent == 0 || (parents.count(parent) && parents[parent] == 0)) << "category " << id;
    }
    // Without these, parents[10] and parents[11] below would create a missing entry with parent 0
    // and pass.
    ASSERT_EQ(parents.count(10), 1u);
    ASSERT_EQ(parents.count(11), 1u);
    EXPECT_EQ(parents[10], 0);
    EXPECT_EQ(parents[11], 0);
    // Packaged categories come back through the table; 10 and 11 sort first.
    const ResTable::CategoryList sorted = ResTable::getInstance()->getCategoryRoomItems();
    ASSERT_GE(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].getId(), 11);
    EXPECT_EQ(sorted[1].getId(), 10);

    // Shared by both lists, so a served item may not reuse the ID of a packaged one.
    std::set<int> ids;
    int suits = 0, recommended = 0;
    for (const char* name : {"material.json", "served/lists/material.json"}) {
        rapidjson::Document doc = contentJson(name);
        for (const rapidjson::Value& e : doc["decoration"].GetArray()) {
            const int id = e["id"].GetInt(), category = e["category_id"].GetInt();
            EXPECT_TRUE(ids.insert(id).second) << "id " << id << " twice";
            EXPECT_EQ(parents.count(category), 1u) << id << " in category " << category;
            EXPECT_NE(category, 11) << id << ": the recommended list has no entries of its own";
            // Items may sit only in categories without children. If 21 has parent 20, an item in
            // 21 passes and one in 20 fails.
            for (const auto& [other, parent] : parents) {
                EXPECT_NE(parent, category) << id << " sits in category " << category << ", which has children";
            }
            // The comparison adds 1 for an entry of category 10 and 0 for others; the next line
            // counts in the same way.
            suits += category == 10;
            recommended += e["recommendation"].GetInt() > 0;
        }
    }
    EXPECT_GE(ids.size(), 70u);
    EXPECT_EQ(suits, 5) << "four packaged suits and one to download";
    EXPECT_GE(recommended, 12);
    // The default coverings must come from the packaged content, so that they are there without a
    // download.
    for (int id : {100120000, 100110000}) {
        MaterialBase* record = ResTable::getInstance()->getDecorationMaterialById(id);
        ASSERT_NE(record, nullptr) << "default covering " << id;
        EXPECT_TRUE(record->isInternal());
    }
}

TEST_F(CatalogueContentTest, EveryPackagedRecordReadsWithItsOrientationsPicturesAndOutlines)
{
    rapidjson::Document materials = contentJson("material.json");
    int items = 0;
    for (const rapidjson::Value& e : materials["decoration"].GetArray()) {
        const int id = e["id"].GetInt();
        // A record lies in a folder of its own name, such as 100120000/100120000.json.
        const std::string configName = std::to_string(id) + "/" + std::to_string(id) + ".json";
        rapidjson::Document config = contentJson(configName);
        ASSERT_TRUE(config.IsObject()) << configName;
        // A suit's record lists other decorations instead of orientations, so the number of its
        // items is compared and the layer checks are skipped.
        if (e["category_id"].GetInt() == DecorationSuit::kCategoryId) {
            // The cast gives null when the table built some other class for this ID, which the
            // next line reports.
            auto* suit = dynamic_cast<DecorationSuit*>(ResTable::getInstance()->getDecorationMaterialById(id));
            ASSERT_NE(suit, nullptr) << id;
            EXPECT_TRUE(suit->isSuit());
            EXPECT_EQ(suit->getItems().size(), config["decoration"].Size()) << id;
            continue;
        }
        DecorationItem* item = ResTable::getInstance()->getDecorationItemById(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_FALSE(item->isSummaryOnly()) << id;
        EXPECT_EQ(int(item->getTypeId()), config["type_id"].GetInt()) << id;
        EXPECT_FLOAT_EQ(item->getTileSize3D().xw, config["size"]["xw"].GetFloat()) << id;
        EXPECT_FLOAT_EQ(item->getTileSize3D().yl, config["size"]["yl"].GetFloat()) << id;
        EXPECT_FLOAT_EQ(item->getTileSize3D().zh, config["size"]["zh"].GetFloat()) << id;
        // The key's presence alone decides; its value is not looked at.
        EXPECT_EQ(item->isPlaceOnTop(), config.HasMember("place_on_top")) << id;
        expectLayersLoad(item, config);
        // Icons lie directly in the content directory, next to the record folders and not inside
        // them.
        engine::RefPtr<engine::Image> icon = engine::Image::create();
        EXPECT_TRUE(icon->initWithImageFile(contentDir() + std::to_string(id) + ".png")) << "icon of " << id;
        ++items;
    }
    // Suits left the loop early and are not in this number. The bound keeps the test from passing
    // on a list with hardly any items.
    EXPECT_GE(items, 40);
}

TEST_F(CatalogueContentTest, EncipheredTwinsHoldTheirPlainFile)
{
    // Every ".wo" file counts as a record or an outline by what its plain file holds, so the
    // totals below can show that whole groups of twins are there.
    int records = 0, outlines = 0;
    for (const auto& entry : fs::recursive_directory_iterator(contentDir())) {
        if (entry.path().extension() != ".wo") continue;
        const std::string wo = entry.path().string();
        // A twin shares folder and stem with its plain file: a/b.wo belongs to a/b.json.
        const std::string plain = entry.path().parent_path() / (entry.path().stem().string() + ".json");
        SCOPED_TRACE(wo);
        ASSERT_TRUE(fs::exists(plain));
        rapidjson::Document expected = plainJson(plain);
        ASSERT_TRUE(expected.IsObject());

        // The twin itself, deciphered with the build's key...
        std::vector<char> data = fileBytes(wo);
        // The buffer is as large as the enciphered data, and the returned length says how much of
        // it is text.
        std::vector<uint8_t> text(data.size());
        const int length = TeaDecrypt(reinterpret_cast<const uint8_t*>(data.data()), int(data.size()),
                                      JsonParse::contentKey(), text.data(), int(text.size()));
        ASSERT_GT(length, 0);
        // Compared byte for byte, so a difference in spacing fails here although the parsed
        // documents further down would still be equal.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), size_t(length)), readText(plain));
        // ...and the content reader, which prefers it over the plain file.
        rapidjson::Document read = JsonParse::readFile(plain);
        ASSERT_TRUE(read.IsObject());
        EXPECT_TRUE(read == expected);

        // Outlines are recognised first, by "rigidBodies"; a file with neither key is checked
        // above but counted nowhere.
        if (expected.HasMember("rigidBodies")) ++outlines;
        else if (expected.HasMember("id")) ++records;
    }
    rapidjson::Document materials = contentJson("material.json");
    // An exact count: a missing twin fails, and so does one left over from a record no longer in
    // the list.
    EXPECT_EQ(records, int(materials["decoration"].Size())) << "every packaged record has its twin";
    EXPECT_GT(outlines, 100);
    for (const char* name : {"category", "material", "category_local", "material_local", "visit_room"}) {
        EXPECT_FALSE(fs::exists(contentDir() + name + ".wo")) << name << " is read as plain text";
    }
}

TEST_F(CatalogueContentTest, DownloadablePackagesUnzipIntoCompleteEntries)
{
    rapidjson::Document served = contentJson("served/lists/material.json");
    ASSERT_GT(served["decoration"].Size(), 15u);
    for (const rapidjson::Value& e : served["decoration"].GetArray()) {
        const int id = e["id"].GetInt();
        SCOPED_TRACE("package " + std::to_string(id));
        const std::string archive = contentDir() + "served/" + e["package_url"].GetString();
        const std::vector<ZipEntry> entries = zipEntries(archive);
        ASSERT_FALSE(entries.empty());
        // The icon is a file beside the archive, not an entry in it, so it has to load from the
        // served directory.
        EXPECT_TRUE(engine::Image::create()->initWithImageFile(contentDir() + "served/" + e["icon_url"].GetString()));

        // Zero means success. Each package is unpacked under its own ID, where the second loop of
        // this test needs to find it.
        ASSERT_EQ(ResTable::getInstance()->unzipPackageData(fileBytes(archive), std::to_string(id)), 0);
        const std::string dir = ResTable::getPackageDirectory(id, false) + "/";
        std::set<std::string> names;
        for (const ZipEntry& z : entries) {
            names.insert(z.name);
            ASSERT_TRUE(fs::exists(dir + z.name)) << z.name;
            // Comparing sizes with the archive's listing catches a file that was created but not
            // written in full.
            EXPECT_EQ(fs::file_size(dir + z.name), z.size) << z.name;
        }
        // Complete: the record and every file it names, each JSON file with its twin.
        const std::string config = std::to_string(id) + ".json";
        ASSERT_TRUE(names.count(config));
        rapidjson::Document doc = plainJson(dir + config);
        ASSERT_TRUE(doc.IsObject());
        std::set<std::string> wanted{config};
        // A suit's package is its record alone.
        const rapidjson::Value empty(rapidjson::kArrayType);
        // Both branches of the conditional have to be existing objects, because a rapidjson value
        // cannot be copied. The named empty array makes the loop run zero times for a suit.
        for (const rapidjson::Value& q : (doc.HasMember("quads") ? doc["quads"] : empty).GetArray()) {
            for (const rapidjson::Value& l : q["layers"].GetArray()) {
                wanted.insert(l["url"].GetString());
                if (l.HasMember("physics_body")) wanted.insert(l["physics_body"].GetString());
            }
        }
        // Walks a copy, because the body adds the twins' names to the set itself.
        for (const std::string& name : std::set<std::string>(wanted)) {
            if (fs::path(name).extension() != ".json") continue;
            // Only the file name is kept, since the entries are compared by bare names without a
            // directory.
            wanted.insert(fs::path(JsonParse::getEncipheredPath(name)).filename().string());
            EXPECT_TRUE(JsonParse::readFile(dir + name) == plainJson(dir + name)) << name;
        }
        // Equality works both ways: a file the record names but the archive lacks fails, and so
        // does an extra one nobody names.
        EXPECT_EQ(names, wanted);
    }

    // With the served lists as the local lists, the unpacked records read whole from their packages.
    ASSERT_TRUE(installServedContent());
    // This loop depends on the first one: the table now has to read the records from the
    // directories unpacked there.
    for (const rapidjson::Value& e : served["decoration"].GetArray()) {
        const int id = e["id"].GetInt();
        if (e["category_id"].GetInt() == DecorationSuit::kCategoryId) {
            auto* suit = dynamic_cast<DecorationSuit*>(ResTable::getInstance()->getDecorationMaterialById(id));
            ASSERT_NE(suit, nullptr) << id;
            EXPECT_EQ(suit->getItems().size(), plainJson(ResTable::getCongfigPath(id))["decoration"].Size()) << id;
            continue;
        }
        DecorationItem* item = ResTable::getInstance()->getDecorationItemById(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_FALSE(item->isSummaryOnly()) << id;
        // Downloaded items must not report themselves as internal, the opposite of what the
        // packaged lists' tests expect.
        EXPECT_FALSE(item->isInternal()) << id;
        EXPECT_NE(ResTable::getInstance()->getCategoryItemById(item->getCategoryId()).getId(), -1) << id;
        rapidjson::Document config = plainJson(ResTable::getCongfigPath(id));
        // The same check as for packaged items, so the pictures and outlines from the archives
        // must load and fit just as well.
        expectLayersLoad(item, config);
    }
}

} // namespace
