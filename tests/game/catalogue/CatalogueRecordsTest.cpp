// Categories and catalogue entries: required members, sex codes, icon files, copies and orderings.
#include "game/catalogue/CategoryItem.h"
#include "game/catalogue/MaterialBase.h"
#include "tests/game/catalogue/CatalogueFixture.h"

#include <climits>

namespace {

rapidjson::Document parse(const char* text)
{
    rapidjson::Document doc;
    doc.Parse(text);
    return doc;
}

// A failed read is reported but the record is still returned, because a fatal gtest assertion
// cannot be used in a function that returns a value.
engine::RefPtr<MaterialBase> material(const char* text)
{
    engine::RefPtr<MaterialBase> record = MaterialBase::create();
    EXPECT_TRUE(record->readFrom(parse(text), false)) << text;
    return record;
}

TEST(CategoryItemTest, EverySixMembersAreRequired)
{
    const char* complete =
        R"({"id": 3, "parent_id": 1, "priority": 2, "description": "d", "version": 4, "min_app_version": 5})";
    CategoryItem item;
    ASSERT_TRUE(item.readFrom(parse(complete)));
    EXPECT_EQ(item.getId(), 3);
    EXPECT_EQ(item.getParentId(), 1);
    EXPECT_EQ(item.getMinAppVersion(), 5);

    for (const char* key : {"id", "parent_id", "priority", "description", "version", "min_app_version"}) {
        // Parsed anew for every key because RemoveMember changes the document; each round then
        // lacks exactly one member. The fresh CategoryItem below likewise carries nothing over
        // from an earlier read.
        rapidjson::Document doc = parse(complete);
        doc.RemoveMember(key);
        EXPECT_FALSE(CategoryItem().readFrom(doc)) << key;
    }
    // All six members are present here, but the id is a string. The type counts too, and "3" is
    // not converted.
    EXPECT_FALSE(CategoryItem().readFrom(
        parse(R"({"id": "3", "parent_id": 1, "priority": 2, "description": "d", "version": 4, "min_app_version": 5})")));
}

TEST(CategoryItemTest, WrittenFormReadsBackTheSame)
{
    CategoryItem item(7, "椅子", 2);
    item.setPriority(3);
    item.setVersion(9);
    item.setMinAppVersion(100);
    item.setSpareText("kept out of JSON");
    // Declared before the value because the value's memory belongs to the document's allocator, so
    // the document has to be destroyed last.
    rapidjson::Document doc;
    rapidjson::Value value;
    ASSERT_TRUE(item.writeTo(value, doc));
    // The spare text is not among the six members, so it is empty after reading back. Copying the
    // object, further down, does keep it.
    EXPECT_EQ(value.MemberCount(), 6u);
    CategoryItem back;
    ASSERT_TRUE(back.readFrom(value));
    EXPECT_EQ(back.getId(), 7);
    EXPECT_EQ(back.getParentId(), 2);
    EXPECT_EQ(back.getDescription(), "椅子");
    EXPECT_EQ(back.getPriority(), 3);
    EXPECT_EQ(back.getVersion(), 9);
    EXPECT_EQ(back.getMinAppVersion(), 100);
    EXPECT_TRUE(back.getSpareText().empty());
    CategoryItem copy = item;
    EXPECT_EQ(copy.getSpareText(), "kept out of JSON");
}

TEST(CategoryItemTest, SortingAndSubCategories)
{
    std::vector<CategoryItem> list = {CategoryItem(5, "", 1), CategoryItem(2, "", 1), CategoryItem(9, "", 0)};
    list[0].setPriority(1);
    list[1].setPriority(1);
    list[2].setPriority(0);
    // Lower priority comes first and equal priorities are ordered by id: 9 leads with priority 0,
    // then 2 and 5 share priority 1.
    CategoryItem::sortCategorys(list);
    EXPECT_EQ(list[0].getId(), 9);
    EXPECT_EQ(list[1].getId(), 2);
    EXPECT_EQ(list[2].getId(), 5);

    // Picks the entries whose parent is category 1 and keeps their order from the sorted list.
    auto children = CategoryItem::getSubCategoryItemsWithCategoryID(1, list);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].getId(), 2);
    // A category belongs to its parent and also to itself: this one has id 2 and parent 1, while 9
    // is neither.
    EXPECT_TRUE(list[1].IsBelongToCategory(1));
    EXPECT_TRUE(list[1].IsBelongToCategory(2));
    EXPECT_FALSE(list[1].IsBelongToCategory(9));
}

TEST(MaterialBaseTest, SexCodeComesFromTheSecondDigit)
{
    // The digit is counted from the left, and an id with a single digit uses that one. Digit 1
    // gives code 2, digit 2 gives code 1 and the rest give 3, so 1334567 gives 3 and 1234567 gives
    // 1. The sign is ignored; INT_MIN is included because its positive value does not fit in an
    // int.
    const std::pair<int, int> cases[] = {{211, 2}, {221, 1}, {231, 3}, {21, 2}, {-211, 2}, {5, 3},
                                         {1, 2}, {2, 1}, {2147483647, 2}, {INT_MIN, 2}, {1334567, 3}, {1234567, 1}};
    for (auto [id, code] : cases) EXPECT_EQ(MaterialBase::sexCodeFromId(id), code) << id;
    EXPECT_EQ(material(R"({"id": 221, "category_id": 4})")->getSexCode(), 1);
}

TEST(MaterialBaseTest, IconFileRules)
{
    // The file name is whatever follows the last slash, or the whole text if there is none. When
    // that is empty or the member is missing, the id supplies the name, as in 77.png.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"id": 77, "category_id": 4, "icon_url": "http://host/a/1234.png"})", "1234.png"},
        {R"({"id": 77, "category_id": 4, "icon_url": "http://host/a/"})", "77.png"},
        {R"({"id": 77, "category_id": 4})", "77.png"},
        {R"({"id": 77, "category_id": 4, "icon_url": "plain.png"})", "plain.png"},
    };
    for (auto [text, file] : cases) EXPECT_EQ(material(text)->getIconFileName(), file) << text;
    // The fallback applies to the file name only; the URL itself remains empty.
    EXPECT_EQ(material(cases[2].first)->getIconUrl(), "");
}

TEST(MaterialBaseTest, MissingIdOrCategoryIsRejectedAndKeepsDefaults)
{
    // The first text lacks the category, the second the id, and the third is an array instead of
    // an object.
    for (const char* text : {R"({"id": 5, "description": "x"})", R"({"category_id": 5})", "[]"}) {
        engine::RefPtr<MaterialBase> record = MaterialBase::create();
        EXPECT_FALSE(record->readFrom(parse(text), false)) << text;
        // Must hold for the first text too, which does contain id 5: nothing may be stored until
        // both required members are known to be there.
        EXPECT_EQ(record->getId(), 0);
        EXPECT_EQ(record->getSexCode(), 3);
        EXPECT_EQ(record->getDescription(), "");
        EXPECT_EQ(record->getIsDisplay(), 1);
    }
}

TEST(MaterialBaseTest, WrittenFormReadsBackAndCopiesCarryEveryField)
{
    auto record = material(R"({"id": 4321, "category_id": 31, "description": "灯", "icon_url": "u/9.png",
        "package_url": "p.zip", "version": 3, "min_app_version": 120, "priority": 4, "recommendation": 6,
        "mask": 2, "isdisplay": 0})");
    rapidjson::Document doc;
    // Made an object beforehand, whereas the CategoryItem test above hands writeTo a null value.
    rapidjson::Value value(rapidjson::kObjectType);
    record->writeTo(value, doc, false);
    engine::RefPtr<MaterialBase> back = MaterialBase::create();
    ASSERT_TRUE(back->readFrom(value, false));
    engine::RefPtr<MaterialBase> copy = record->clone();
    // The RefPtr already holds its own reference here, so the copy survives this release and is
    // freed with the RefPtr.
    copy->release(); // clone hands its reference to the caller
    // The record read back and the clone go through the same checks, so a field missed in either
    // the JSON or the copying shows up here.
    for (MaterialBase* other : {back.get(), copy.get()}) {
        EXPECT_EQ(other->getId(), 4321);
        EXPECT_EQ(other->getCategory().getId(), 31);
        EXPECT_EQ(other->getDescription(), "灯");
        EXPECT_EQ(other->getIconFileName(), "9.png");
        EXPECT_EQ(other->getPackageUrl(), "p.zip");
        EXPECT_EQ(other->getVersion(), 3);
        EXPECT_EQ(other->getMinAppVersion(), 120);
        EXPECT_EQ(other->getPriority(), 4);
        EXPECT_EQ(other->getRecommendation(), 6);
        EXPECT_TRUE(other->isReward());
        EXPECT_EQ(other->getIsDisplay(), 0);
        EXPECT_EQ(other->getSexCode(), 3);
    }
    // The text covers only some fields; description, priority and mask are absent. The line
    // is_internal: 1 shows the default, as the JSON has no such member.
    EXPECT_EQ(record->toString(), "id: 4321\ncategory id: 31\nicon_url: u/9.png\npackage_url: p.zip\n"
                                  "is_internal: 1\nversion: 3\nmin_app_version: 120\n");
}

TEST(MaterialBaseTest, RewardBitAndAppVersion)
{
    // The reward flag is the bit with value 2: mask 1 lacks it, while 3 is 1 plus 2 and has it.
    EXPECT_FALSE(material(R"({"id": 1, "category_id": 1, "mask": 1})")->isReward());
    EXPECT_TRUE(material(R"({"id": 1, "category_id": 1, "mask": 3})")->isReward());
    auto any = material(R"({"id": 1, "category_id": 1, "min_app_version": 0})");
    EXPECT_TRUE(any->isAppVersionOK(0));
    EXPECT_TRUE(any->isAppVersionOK(100));
    // A build that cannot tell its version (-1) still shows everything without a minimum.
    for (const char* minimum : {"0", "-1", "-7"}) {
        // The joined string is a temporary that lives until the end of this statement, which is
        // long enough for material() to parse it.
        auto open = material((std::string(R"({"id": 1, "category_id": 1, "min_app_version": )") + minimum + "}").c_str());
        EXPECT_TRUE(open->isAppVersionOK(-1)) << minimum;
    }
    // The smallest real minimum already shuts out a build of unknown version.
    EXPECT_FALSE(material(R"({"id": 1, "category_id": 1, "min_app_version": 1})")->isAppVersionOK(-1));
    auto later = material(R"({"id": 1, "category_id": 1, "min_app_version": 101})");
    // The minimum is inclusive: 101 is refused at version 100 and accepted at 101.
    EXPECT_FALSE(later->isAppVersionOK(100));
    EXPECT_TRUE(later->isAppVersionOK(101));
}

TEST(MaterialBaseTest, BothOrderings)
{
    std::vector<engine::RefPtr<MaterialBase>> list = {
        material(R"({"id": 1, "category_id": 5, "priority": 9, "recommendation": 2})"),
        material(R"({"id": 2, "category_id": 3, "priority": 1, "recommendation": 1})"),
        material(R"({"id": 3, "category_id": 3, "priority": 7, "recommendation": 2})"),
        material(R"({"id": 4, "category_id": 3, "priority": 7, "recommendation": 0})"),
    };
    // Captures the list by reference, so each call reports the order it has at that moment.
    auto ids = [&] {
        std::vector<int> out;
        for (auto& m : list) out.push_back(m->getId());
        return out;
    };
    // Mode 0 puts the lower category first and, within a category, the higher priority. Category 3
    // therefore leads with 4 and 3, both at priority 7, then 2 at priority 1, and category 5 comes
    // last.
    MaterialBase::sortMaterials(list, 0);
    EXPECT_EQ(ids(), (std::vector<int>{4, 3, 2, 1}));
    // Mode 1 goes by ascending recommendation: 0 for id 4, 1 for id 2, then 3 and 1, which share
    // the value 2.
    MaterialBase::sortMaterials(list, 1);
    EXPECT_EQ(ids(), (std::vector<int>{4, 2, 3, 1}));
}

// Needs the fixture because these lookups depend on the search path and the writable directory.
class MaterialFilesTest : public CatalogueFixture {};

TEST_F(MaterialFilesTest, IconAndDownloadStateFollowWhereTheFilesLive)
{
    // The icon name is a file that exists in the fixture's folder, so the search path can resolve
    // it. The file's content plays no part.
    auto shipped = material(R"({"id": 3001, "category_id": 31, "icon_url": "x/category.json"})");
    EXPECT_EQ(shipped->getIconFile(), std::string(LUMICOT_FIXTURES_DIR) + "/catalogue/app/category.json");
    EXPECT_TRUE(shipped->hasDownLoaded());

    auto downloaded = material(R"({"id": 5001, "category_id": 31})");
    // From here on the record is looked up in the writable Download folder. The icon path is
    // returned even though no such file exists yet.
    downloaded->setInternal(false);
    EXPECT_EQ(downloaded->getIconFile(), writable("Download/5001.png"));
    EXPECT_FALSE(downloaded->hasDownLoaded());
    // An empty folder named after the id is enough, and the answer changes on the same object, so
    // the state is read from disk at each call.
    std::filesystem::create_directories(writable("Download/5001"));
    EXPECT_TRUE(downloaded->hasDownLoaded());
}

TEST_F(MaterialFilesTest, CategoryIconsOfDownloadedCategoriesLiveInTheirPackage)
{
    CategoryItem shipped(31, "", 30);
    EXPECT_EQ(shipped.getIconFile("category.json"), std::string(LUMICOT_FIXTURES_DIR) + "/catalogue/app/category.json");
    CategoryItem local(40, "", 30);
    local.setInternal(false);
    // A category's icon lies inside the folder named after its id, while a material's icon lies
    // directly in Download.
    EXPECT_EQ(local.getIconFile("icon.png"), writable("Download/40/icon.png"));
}

} // namespace
