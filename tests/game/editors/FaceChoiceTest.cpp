// The face choice: part sorting, the seeded throw over parts on the device, category tags, grid.
#include "game/editors/FaceChoice.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The key goes into the item's description, which is the field sortFaceItems sorts by, and
// onDevice goes into the internal flag that decides whether a throw may pick the part.
engine::RefPtr<ClothingMaterial> facePart(int id, const std::string& key, bool onDevice,
                                          int category = 0)
{
    engine::RefPtr<ClothingMaterial> item(ClothingMaterial::create());
    item->setId(id);
    item->setDescription(key);
    item->setCategoryId(category);
    // Packaged parts are on the device; a served part with no package directory is not.
    item->setInternal(onDevice);
    return item;
}

// The empty braces start the part tags at 0, so a test can read a nonzero tag as one that the code
// under test wrote.
KessaHouse::Protocol_RoleInfo blankRole()
{
    KessaHouse::Protocol_RoleInfo record{};
    record.gender = 1;
    return record;
}

TEST(FaceChoice, FemaleTakesSexTwoAndMaleSexOne)
{
    // The record's gender runs 0 and 1 while the items' sex code runs 1 and 2. A gender passed
    // where a sex code is expected would pick the wrong parts: gender 1 would read as the male
    // code.
    EXPECT_EQ(face::faceSexForGender(1), 2);
    EXPECT_EQ(face::faceSexForGender(0), 1);
}

TEST(FaceChoice, SortsByPartKeyAndDropsOtherKeys)
{
    face::FaceList items = {facePart(1, "eyes", true), facePart(2, "hair", true),
                            facePart(3, "nose", true), facePart(4, "brow", true),
                            facePart(5, "mouth", true), facePart(6, "face", true),
                            facePart(7, "eyes", true), facePart(8, "", true)};
    face::FaceLists lists = face::sortFaceItems(items);
    // The size is asserted before indexing, since reading past the end of a short list would be
    // undefined. Ids 1 and 7 must also come out in input order.
    ASSERT_EQ(lists.eyes.size(), 2u);
    EXPECT_EQ(lists.eyes[0]->getId(), 1);
    EXPECT_EQ(lists.eyes[1]->getId(), 7);
    ASSERT_EQ(lists.nose.size(), 1u);
    EXPECT_EQ(lists.nose[0]->getId(), 3);
    ASSERT_EQ(lists.brow.size(), 1u);
    EXPECT_EQ(lists.brow[0]->getId(), 4);
    ASSERT_EQ(lists.mouth.size(), 1u);
    EXPECT_EQ(lists.mouth[0]->getId(), 5);
    ASSERT_EQ(lists.face.size(), 1u);
    EXPECT_EQ(lists.face[0]->getId(), 6);
}

// Each part gets its own block of a hundred ids, so a tag filled from the wrong list shows in its
// value: a mouth in the eyes tag would read 400 or more.
face::FaceLists throwLists()
{
    face::FaceLists lists;
    for (int i = 0; i < 6; ++i) {
        lists.brow.push_back(facePart(100 + i, "brow", true));
        lists.eyes.push_back(facePart(200 + i, "eyes", true));
        lists.face.push_back(facePart(300 + i, "face", true));
        lists.mouth.push_back(facePart(400 + i, "mouth", true));
    }
    // Served eyes not on the device must never be thrown.
    lists.eyes.push_back(facePart(299, "eyes", false));
    // Ids 299 and 298 lie outside 200 to 205, so the range check on part4 catches either of them.
    lists.eyes.push_back(facePart(298, "eyes", false));
    // The nose list holds only a served part: the nose keeps its tag.
    lists.nose.push_back(facePart(500, "nose", false));
    return lists;
}

TEST(FaceChoice, ThrowChangesOnlyTheFaceTagsAndOnlyWithPartsOnTheDevice)
{
    const face::FaceLists lists = throwLists();
    // One engine serves the whole loop, so each round goes on with the sequence. Seeding it inside
    // the loop would repeat one throw fifty times and leave a single id in eyesSeen.
    std::mt19937 random(7);
    std::set<int64_t> eyesSeen;
    for (int round = 0; round < 50; ++round) {
        // A fresh record each round makes a tag that the throw skipped read 0, which fails the
        // lower bounds below.
        KessaHouse::Protocol_RoleInfo record = blankRole();
        record.uid = 42;
        record.nickname = "ONE_PIECE";
        // This is the nose tag. The nose list holds just the served part 500, so 77 has to survive
        // the throw.
        record.part11 = 77;
        face::generateRandomFace(record, lists, random);
        EXPECT_GE(record.part10, 100);
        EXPECT_LE(record.part10, 105);
        EXPECT_GE(record.part4, 200);
        EXPECT_LE(record.part4, 205) << "a part not on the device was thrown";
        EXPECT_GE(record.part6, 300);
        EXPECT_LE(record.part6, 305);
        EXPECT_GE(record.part7, 400);
        EXPECT_LE(record.part7, 405);
        EXPECT_EQ(record.part11, 77);
        EXPECT_EQ(record.part3, 0);
        EXPECT_EQ(record.part5, 0);
        EXPECT_EQ(record.part8, 0);
        EXPECT_EQ(record.part9, 0);
        EXPECT_EQ(record.uid, 42);
        EXPECT_EQ(record.gender, 1);
        EXPECT_EQ(record.nickname, "ONE_PIECE");
        eyesSeen.insert(record.part4);
    }
    // Fifty throws over six eyes reach more than one of them.
    EXPECT_GT(eyesSeen.size(), 1u);
}

TEST(FaceChoice, ThrowIsReproducibleWithAFixedSeed)
{
    const face::FaceLists lists = throwLists();
    // Two engines are needed: with a shared one, b would get the draws that follow a's. Ten rounds
    // also show that both stay in step after the first throw.
    std::mt19937 first(12345);
    std::mt19937 second(12345);
    for (int round = 0; round < 10; ++round) {
        KessaHouse::Protocol_RoleInfo a = blankRole();
        KessaHouse::Protocol_RoleInfo b = blankRole();
        face::generateRandomFace(a, lists, first);
        face::generateRandomFace(b, lists, second);
        EXPECT_EQ(a.part10, b.part10);
        EXPECT_EQ(a.part4, b.part4);
        EXPECT_EQ(a.part6, b.part6);
        EXPECT_EQ(a.part7, b.part7);
    }
}

TEST(FaceChoice, EmptyListsKeepEveryTag)
{
    KessaHouse::Protocol_RoleInfo record = blankRole();
    // Five different nonzero values tell a cleared tag from a swapped one.
    record.part4 = 11;
    record.part6 = 12;
    record.part7 = 13;
    record.part10 = 14;
    record.part11 = 15;
    std::mt19937 random(1);
    face::generateRandomFace(record, face::FaceLists{}, random);
    EXPECT_EQ(record.part4, 11);
    EXPECT_EQ(record.part6, 12);
    EXPECT_EQ(record.part7, 13);
    EXPECT_EQ(record.part10, 14);
    EXPECT_EQ(record.part11, 15);
}

TEST(FaceChoice, EachCategoryWritesItsOwnTagAlone)
{
    struct Row {
        int category;
        int tag;
    };
    // Tag 0 means that the category has no face tag. 111102 lies between categories that do have
    // one, so a range check on the ids would not be enough.
    const Row rows[] = {{111101, 6}, {111103, 4}, {111104, 11}, {111105, 7}, {111106, 10},
                        {111102, 0}, {107, 0},    {0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.category);
        EXPECT_EQ(face::faceTagForCategory(row.category), row.tag);
        KessaHouse::Protocol_RoleInfo record = blankRole();
        const bool written = face::setFacePart(record, row.category, 300050123);
        EXPECT_EQ(written, row.tag != 0);
        // This array and tags below run in parallel. For category 111105 the tag is 7, so just
        // index 4, part7, may hold the written id.
        const int64_t parts[] = {record.part3, record.part4,  record.part5, record.part6,
                                 record.part7, record.part8,  record.part9, record.part10,
                                 record.part11};
        const int tags[] = {3, 4, 5, 6, 7, 8, 9, 10, 11};
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(parts[i], tags[i] == row.tag ? 300050123 : 0) << "tag " << tags[i];
        }
    }
}

TEST(FaceChoice, CopyFaceTakesTheFiveTagsOnly)
{
    KessaHouse::Protocol_RoleInfo from = blankRole();
    // Part3 is outside the five face tags, so this 9 must not reach the target. The other tags
    // hold their own numbers, which exposes a crossed copy.
    from.part3 = 9;
    from.part4 = 4;
    from.part6 = 6;
    from.part7 = 7;
    from.part10 = 10;
    from.part11 = 11;
    from.nickname = "other";
    KessaHouse::Protocol_RoleInfo to = blankRole();
    to.nickname = "mine";
    face::copyFace(to, from);
    EXPECT_EQ(to.part4, 4);
    EXPECT_EQ(to.part6, 6);
    EXPECT_EQ(to.part7, 7);
    EXPECT_EQ(to.part10, 10);
    EXPECT_EQ(to.part11, 11);
    EXPECT_EQ(to.part3, 0);
    EXPECT_EQ(to.nickname, "mine");
}

TEST(FaceChoice, GridByVisibleSize)
{
    struct Row {
        float width, height;
        int columns, rows;
        float contentWidth, contentHeight;
    };
    // columns = floor((W - 462) / 166), rows = floor((H - 231) / 191), each at least 1.
    const Row rows[] = {
        {1136, 640, 4, 2, 24 + 166 * 4, 27 + 191 * 2 + 84},
        {960, 640, 3, 2, 24 + 166 * 3, 27 + 191 * 2 + 84},
        {1280, 720, 4, 2, 24 + 166 * 4, 27 + 191 * 2 + 84},
        {1280, 1000, 4, 4, 24 + 166 * 4, 27 + 191 * 4 + 84},
        {600, 640, 1, 2, 24 + 166, 27 + 191 * 2 + 84},
        {300, 200, 1, 1, 24 + 166, 27 + 191 + 84},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
        // For 1136 by 640, 674 / 166 gives 4 columns and 409 / 191 gives 2 rows. Width 960 lands
        // exactly on 3. Width 600 gives 0 and 300 by 200 gives negative values, which are raised
        // to 1.
        const face::Grid grid = face::calculateContentMatrix({row.width, row.height});
        EXPECT_EQ(grid.columns, row.columns);
        EXPECT_EQ(grid.rows, row.rows);
        // The size follows from the grid alone, not from the visible size: 4 by 2 gives 688 by
        // 493.
        const engine::Size size = face::calculateContentSize(grid);
        EXPECT_FLOAT_EQ(size.width, row.contentWidth);
        EXPECT_FLOAT_EQ(size.height, row.contentHeight);
    }
}

TEST(FaceChoice, PagesAndCardIndices)
{
    const face::Grid grid{4, 2};
    // With 8 cards a page, the counts sit on both sides of each page edge: 8 items fill one page
    // and the ninth opens a second. No items means no pages.
    const std::pair<std::size_t, int> pages[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}};
    for (const auto& [count, expected] : pages) {
        EXPECT_EQ(face::pageCount(count, grid), expected) << count << " items";
    }
    EXPECT_EQ(face::cardIndex(grid, 0, 0, 0), 0);
    EXPECT_EQ(face::cardIndex(grid, 0, 1, 3), 7);
    EXPECT_EQ(face::cardIndex(grid, 1, 0, 0), 8);
    // Page 1 skips 8 cards, row 1 skips 4 more and column 2 adds 2, which makes 14.
    EXPECT_EQ(face::cardIndex(grid, 1, 1, 2), 14);
}

} // namespace
