// Clothing and face records: required keys, file paths by origin, copies and orderings.
#include "game/avatar/ClothingMaterial.h"
#include "tests/game/catalogue/CatalogueFixture.h"

namespace {

// Builds records from JSON text on top of the catalogue fixture, whose writable() gives the
// expected paths for downloaded files.
class ClothingMaterialTest : public CatalogueFixture {
protected:
    // Returns null when readFrom refuses the record. The origin is set before reading so that it
    // is known while the fields are filled in. The parsed document dies on return, so the record
    // must hold its own copies of the text.
    engine::RefPtr<ClothingMaterial> read(const std::string& text, bool internal, bool face)
    {
        engine::RefPtr<ClothingMaterial> record = ClothingMaterial::create();
        record->setInternal(internal);
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        return record->readFrom(doc, face) ? record : nullptr;
    }
    // The five required keys plus the two numbers that the orderings compare.
    const std::string complete_ =
        R"({"id": 2111, "category_id": 100, "description": "hat", "package_url": "p", "icon_url": "i",
            "priority": 2, "recommendation": 5})";
};

TEST_F(ClothingMaterialTest, FiveKeysAreRequired)
{
    EXPECT_TRUE(read(complete_, true, false));
    for (const char* key : {"id", "category_id", "description", "package_url", "icon_url"}) {
        rapidjson::Document doc;
        // Parsed afresh on each pass, so exactly one key is missing each time.
        doc.Parse(complete_.c_str());
        doc.RemoveMember(key);
        engine::RefPtr<ClothingMaterial> record = ClothingMaterial::create();
        EXPECT_FALSE(record->readFrom(doc, false)) << key;
    }
}

TEST_F(ClothingMaterialTest, PathsOfShippedAndDownloadedRecords)
{
    auto shipped = read(complete_, true, false);
    EXPECT_EQ(shipped->getPngFile(), "2111/2111_p.png");
    EXPECT_EQ(shipped->getPlistFile(), "2111/2111_p.plist");
    EXPECT_EQ(shipped->getDisplayFile(), "2111/2111.json");
    EXPECT_EQ(shipped->getIconFile(), "2111/dp.png");
    // A shipped record counts as present without a download directory having been made for it.
    EXPECT_TRUE(shipped->hasDownLoaded());

    auto downloaded = read(complete_, false, false);
    const std::string dir = writable("Download/2111/");
    EXPECT_EQ(downloaded->getPngFile(), dir + "2111_p.png");
    EXPECT_EQ(downloaded->getDisplayFile(), dir + "2111.json");
    // The icon lies next to the record's directory, not inside it as with shipped records.
    EXPECT_EQ(downloaded->getIconFile(), writable("Download/2111.png"));
    EXPECT_FALSE(downloaded->hasDownLoaded());
    std::filesystem::create_directories(dir);
    // Creating the empty directory is enough to change the answer, so it follows the disk and not
    // a value kept from the first call.
    EXPECT_TRUE(downloaded->hasDownLoaded());

    // A face part's image path is its directory: no atlas of its own.
    auto face = read(complete_, false, true);
    EXPECT_EQ(face->getImagePath(), dir);
    EXPECT_EQ(face->getDisplayFile(), "");
}

TEST_F(ClothingMaterialTest, PathsComputedOnDemandWhenNotStored)
{
    engine::RefPtr<ClothingMaterial> empty = ClothingMaterial::create();
    empty->setId(77);
    // Nothing is read from JSON here: the id and the origin alone must be enough to work out each
    // path.
    empty->setInternal(false);
    EXPECT_EQ(empty->getPngFile(), writable("Download/77/77_p.png"));
    EXPECT_EQ(empty->getPlistFile(), writable("Download/77/77_p.plist"));
    EXPECT_EQ(empty->getIconFile(), writable("Download/77.png"));
}

TEST_F(ClothingMaterialTest, CopiesCarryTheLocalIdAndPaths)
{
    auto record = read(complete_, false, false);
    // The JSON has no local id, so the copy can only get -5 from the record itself.
    record->setLocalId(-5);
    engine::RefPtr<ClothingMaterial> copy = ClothingMaterial::create(record);
    EXPECT_EQ(copy->getId(), 2111);
    EXPECT_EQ(copy->getLocalId(), -5);
    EXPECT_EQ(copy->getPngFile(), record->getPngFile());
    engine::RefPtr<MaterialBase> clone = record->clone();
    // clone() hands over a reference of its own and the RefPtr holds another. Releasing the first
    // leaves the RefPtr as sole owner; without it the clone would leak.
    clone->release();
    EXPECT_EQ(static_cast<ClothingMaterial*>(clone.get())->getDisplayFile(), record->getDisplayFile());

    rapidjson::Document doc;
    // Starts as an array on purpose, so that IsObject below proves writeTo turned it into an
    // object.
    rapidjson::Value value(rapidjson::kArrayType);
    record->writeTo(value, doc);
    ASSERT_TRUE(value.IsObject());
    EXPECT_EQ(value["id"].GetInt(), 2111);
    // The input had seven keys, so writeTo also stores fields that were not in the text.
    EXPECT_EQ(value.MemberCount(), 11u);
}

TEST_F(ClothingMaterialTest, BothOrderings)
{
    // Empty strings satisfy the required text keys, so read() returns a record and ids() can use
    // it without a null check.
    auto make = [&](int id, int category, int priority, int recommendation) {
        return read(R"({"id": )" + std::to_string(id) + R"(, "category_id": )" + std::to_string(category) +
                        R"(, "description": "", "package_url": "", "icon_url": "", "priority": )" +
                        std::to_string(priority) + R"(, "recommendation": )" + std::to_string(recommendation) + "}",
                    true, false);
    };
    std::vector<engine::RefPtr<ClothingMaterial>> list = {make(1, 5, 9, 0), make(2, 3, 2, 3), make(3, 3, 9, 3),
                                                          make(4, 3, 2, 1)};
    auto ids = [&] {
        std::vector<int> out;
        for (auto& m : list) out.push_back(m->getId());
        return out;
    };
    ClothingMaterial::sortClothingMaterial(list, 0);
    // Category 3 comes before 5, and within it priority 9 puts record 3 first. Records 2 and 4 tie
    // on both, and 4, with recommendation 1 against 3, goes ahead.
    EXPECT_EQ(ids(), (std::vector<int>{3, 4, 2, 1}));
    ClothingMaterial::sortClothingMaterial(list, 1);
    // Recommendation now leads, rising 0, 1, 3, 3. Records 3 and 2 tie at 3, and priority 9 goes
    // before 2.
    EXPECT_EQ(ids(), (std::vector<int>{1, 4, 3, 2}));
}

} // namespace
