// Decoration records: reading rules, rotations, outlines and hit tests, placed items, suits, orderings.
#include "game/catalogue/ResTable.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationManager.h"
#include "game/room/DecorationSuit.h"
#include "game/room/RoomDecorationItem.h"
#include "game/room/StoreDecorationItem.h"
#include "tests/game/catalogue/CatalogueFixture.h"

#include "engine/base/Log.h"

namespace {

// The check is an EXPECT because a fatal ASSERT returns without a value, which a function
// returning a document cannot do. Bad JSON therefore fails the test with its text shown, and the
// caller still receives the document.
rapidjson::Document parse(const std::string& text)
{
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

const char* kQuad = R"({"rotation": 0, "flip_x": 0, "layers": [{"index": 0, "url": "a.png"}]})";

// Builds a record around fixed id, category and type values. The extra fields go in before "quads"
// and get their own trailing comma, so pass them without one: an empty string leaves type_id
// followed directly by quads, while a size field becomes "size": {...}, "quads": [...].
std::string decoration(const std::string& extra, const std::string& quads = std::string("[") + kQuad + "]")
{
    return R"({"id": 3101, "category_id": 31, "type_id": 0, )" + extra + (extra.empty() ? "" : ", ") +
           R"("quads": )" + quads + "}";
}

// The parsed document is a temporary that dies when this returns, so the record has to own
// whatever it keeps from it.
engine::RefPtr<DecorationItem> read(const std::string& text)
{
    return DecorationItem::create(parse(text));
}

TEST(DecorationItemTest, ReadingRules)
{
    struct Case {
        std::string text;
        bool accepted;
    };
    // One zero extent is accepted (0 by 3), but two zeros or a negative extent or height are not.
    // An empty quads list rejects the record, whereas a list holding one quad with the unusable
    // rotation 45 does not. The last three texts are written out in full because the helper fixes
    // id and type_id, the fields varied there.
    const Case cases[] = {
        {decoration(""), true},
        {decoration(R"("size": {"xw": 0, "yl": 0})"), false},
        {decoration(R"("size": {"xw": 0, "yl": 3})"), true},
        {decoration(R"("size": {"xw": -1, "yl": 3})"), false},
        {decoration(R"("size": {"xw": 1, "yl": 1, "zh": -0.5})"), false},
        {decoration("", "[]"), false},
        {decoration("", R"([{"rotation": 45, "flip_x": 0, "layers": [{"index": 0, "url": "a.png"}]}])"), true},
        {R"({"id": 1, "category_id": 31, "type_id": 4, "quads": [1]})", false},
        {R"({"id": 1, "category_id": 31, "quads": [1]})", false},
        {R"({"category_id": 31, "type_id": 0, "quads": [1]})", false},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.text) != nullptr, c.accepted) << c.text;
}

TEST(DecorationItemTest, RejectedQuadsLeaveARecordWithoutRotations)
{
    // Each quad fails for a reason of its own: 45 is not a quarter turn, the second has no flip_x,
    // the third has no layers. The list itself is not empty, so the record is still created, but
    // no rotation gets registered.
    auto item = read(decoration("", R"([{"rotation": 45, "flip_x": 0, "layers": [{"index": 0, "url": "a.png"}]},
                                        {"rotation": 90, "layers": [{"index": 0, "url": "a.png"}]},
                                        {"rotation": 180, "flip_x": 0, "layers": []}])"));
    ASSERT_TRUE(item);
    for (DecorationRotation r : {RotationNone, Rotation0, Rotation90, Rotation180, Rotation270}) {
        EXPECT_FALSE(item->canRotateTo(r)) << r;
    }
}

TEST(DecorationItemTest, SizesDefaultsAndPlaceOnTop)
{
    // With no size given the footprint falls back to 1 by 1. An absent zh means no height at all,
    // which also leaves the bounding shape empty; the other numeric defaults use -1 as their "not
    // set" value.
    auto plain = read(decoration(""));
    EXPECT_EQ(plain->getTileSize3D().xw, 1);
    EXPECT_EQ(plain->getTileSize3D().yl, 1);
    EXPECT_FALSE(plain->hasHeight());
    EXPECT_EQ(plain->getTopZ(), -1);
    EXPECT_EQ(plain->getActivityId(), -1);
    EXPECT_EQ(plain->getBubblePosition(), engine::Vec2(-1, -1));
    EXPECT_TRUE(plain->getBoundingShape(Rotation0, false).empty());

    // The place_on_top flag is not sufficient by itself: this record sets it with a zero width and
    // no height, and still reports false. The 2 by 2 table with height 1 reports true.
    auto flat = read(decoration(R"("size": {"xw": 0, "yl": 3}, "place_on_top": 1)"));
    EXPECT_FALSE(flat->isPlaceOnTop());
    auto table = read(decoration(R"("size": {"xw": 2, "yl": 2, "zh": 1}, "place_on_top": 1, "top_z": 1.5)"));
    EXPECT_TRUE(table->isPlaceOnTop());
    EXPECT_FLOAT_EQ(table->getTopZ(), 1.5f);
    EXPECT_TRUE(table->hasHeight());
}

TEST(DecorationItemTest, BoundingPolygonsOfATwoByOneItem)
{
    // Corners are in tile units, where one tile along xw moves (0.5, -0.5) and one along yl moves
    // (0.5, 0.5). At Rotation0 the two tiles of xw lead from (0, 1) to (1, 0), and the one of yl
    // on to (1.5, 0.5). Turning by 90 swaps the extents, so the first edge covers one tile and the
    // second two. A zh of 0 still counts as given, hence a flat polygon and not an empty one.
    auto item = read(decoration(R"("size": {"xw": 2, "yl": 1, "zh": 0})"));
    using P = std::vector<engine::Vec2>;
    EXPECT_EQ(item->getBoundingShape(Rotation0, false), (P{{0, 1}, {1, 0}, {1.5f, 0.5f}, {0.5f, 1.5f}}));
    EXPECT_EQ(item->getBoundingShape(Rotation180, false), (P{{0, 1}, {1, 0}, {1.5f, 0.5f}, {0.5f, 1.5f}}));
    EXPECT_EQ(item->getBoundingShape(Rotation90, false), (P{{0, 0.5f}, {0.5f, 0}, {1.5f, 1}, {1, 1.5f}}));
    EXPECT_EQ(item->getBoundingShape(RotationNone, false), item->getBoundingShape(Rotation270, false));

    // Height adds straight to y. With zh 2, the corner (1.5, 0.5) rises to (1.5, 2.5), (0.5, 1.5)
    // to (0.5, 3.5) and (0, 1) to (0, 3). The rear base corner falls inside the outline, so six
    // points remain.
    auto tall = read(decoration(R"("size": {"xw": 2, "yl": 1, "zh": 2})"));
    EXPECT_EQ(tall->getBoundingShape(Rotation0, false),
              (P{{0, 1}, {1, 0}, {1.5f, 0.5f}, {1.5f, 2.5f}, {0.5f, 3.5f}, {0, 3}}));
}

// An empty subclass gives these tests a suite name of their own; googletest requires the tests of
// one suite to share the same fixture class.
class DecorationFilesTest : public CatalogueFixture {};

TEST_F(DecorationFilesTest, ShippedRecordWithOutlinesAndHitTests)
{
    engine::RefPtr<DecorationItem> chair = DecorationItem::create("3001/3001.json");
    ASSERT_TRUE(chair);
    EXPECT_EQ(chair->getTypeId(), DecorationItem::DecoPositionFloor);
    EXPECT_TRUE(chair->canRotateTo(Rotation0));
    EXPECT_TRUE(chair->canRotateTo(Rotation90));
    EXPECT_FALSE(chair->canRotateTo(Rotation180));
    EXPECT_EQ(chair->getLayerItems(Rotation0).size(), 2u);
    EXPECT_TRUE(chair->getLayerItems(Rotation270).empty());
    EXPECT_EQ(chair->getActivityLayer(Rotation0), 1);
    // A rotation the record does not offer answers with -1, since 0 is a valid layer index.
    EXPECT_EQ(chair->getActivityLayer(Rotation180), -1);
    EXPECT_EQ(chair->getActivityPosition(Rotation0), engine::Vec2(3, 4));
    EXPECT_TRUE(chair->getFlipX(Rotation90, 0));
    EXPECT_FALSE(chair->getFlipX(Rotation0, 0));
    // Asking for a layer past the two that exist, or for no rotation, gives an empty name and not
    // an error.
    EXPECT_EQ(chair->getImageFile(Rotation0, 5), "");
    EXPECT_EQ(chair->getImageFile(RotationNone, 0), "");
    EXPECT_EQ(chair->getBubbleLayer(), 1);
    EXPECT_EQ(chair->getBubblePosition(), engine::Vec2(5, 6));
    EXPECT_TRUE(chair->isSpecial());
    EXPECT_EQ(chair->getStatus(), 1);

    // Layer 1 has no outline, so the orientation as a whole has no physics body.
    EXPECT_FALSE(chair->hasPhysicsBody(Rotation0));
    EXPECT_TRUE(chair->hasPhysicsBody(Rotation90));
    // A raw pointer, usable here because chair keeps the record alive to the end of the test.
    auto* layer = chair->getLayerItems(Rotation0)[0];
    EXPECT_EQ(layer->getImageSize(), engine::Size(100, 50));
    ASSERT_EQ(layer->getShapes().size(), 1u);
    EXPECT_EQ(layer->getShapes()[0].size(), 4u);
    EXPECT_EQ(layer->getShapes()[0][0], engine::Vec2(0, 50)); // reversed and scaled by the width

    // Layer 0 is offset by 10 pixels; its outline is the square (0..50, 0..50).
    EXPECT_TRUE(chair->containsPoint({35, 20}, Rotation0));
    // Subtracting the layer's offset gives x = 5 - 10 = -5, left of the square; the point above
    // gives 35 - 10 = 25, inside it.
    EXPECT_FALSE(chair->containsPoint({5, 20}, Rotation0));
    EXPECT_FALSE(chair->containsPoint({35, 20}, RotationNone));
    // Mirrored orientation: x is taken from the right edge of the image.
    EXPECT_TRUE(chair->containsPoint({80, 10}, Rotation90));
    // Both points have the same y, so the side from which x is measured is what separates the two
    // answers.
    EXPECT_FALSE(chair->containsPoint({20, 10}, Rotation90));
}

TEST_F(DecorationFilesTest, CopiesShareQuadsAndBaseCopiesDoNot)
{
    engine::RefPtr<DecorationItem> chair = DecorationItem::create("3001/3001.json");
    // copy() returns an object that already carries one reference, and the RefPtr adds its own.
    // The release() that follows drops the first, leaving the RefPtr as owner; the same pairing is
    // needed after new below.
    engine::RefPtr<DecorationItem> full = chair->copy();
    full->release();
    EXPECT_EQ(full->getQuadItem(Rotation0), chair->getQuadItem(Rotation0));
    EXPECT_TRUE(full->isPlaceOnTop());
    engine::RefPtr<DecorationItem> base = new DecorationItem();
    base->release();
    // Passing true restricts the copy to the basic fields: the id arrives, but the quads do not,
    // so the result cannot be turned to any rotation of the source.
    chair->copyTo(base, true);
    EXPECT_EQ(base->getId(), 3001);
    EXPECT_FALSE(base->canRotateTo(Rotation0));
}

TEST(RoomDecorationItemTest, ReadingDefaultsAndTheSavedForm)
{
    // Collects log lines so the test can show that good input stays silent and can check the exact
    // text produced by bad input.
    std::vector<std::string> logged;
    engine::setLogSink([&](const std::string& line) { logged.push_back(line); });
    RoomDecorationItem item;
    // Rotation 7 is out of range and is replaced by Rotation0 without failing the read. The absent
    // index becomes -1 and the absent position zero.
    ASSERT_TRUE(item.readFrom(parse(R"({"id": 3001, "rotation": 7})")));
    EXPECT_EQ(item.getRotation(), Rotation0);
    EXPECT_EQ(item.getItemIndex(), -1);
    EXPECT_EQ(item.getPosition().x, 0);
    EXPECT_EQ(item.getPosition().z, 0);
    // Reading again into the same object replaces the earlier values. In JSON z is in hundredths:
    // 50 is read as 0.5, and writeTo turns it back into 50, while x and y are stored unscaled.
    ASSERT_TRUE(item.readFrom(parse(R"({"id": 3001, "rotation": 5, "position": {"x": 3, "y": 4, "z": 50}})")));
    EXPECT_EQ(item.getRotation(), Rotation270);
    EXPECT_FLOAT_EQ(item.getPosition().z, 0.5f);
    rapidjson::Document doc;
    rapidjson::Value value;
    item.writeTo(value, doc);
    EXPECT_EQ(value["position"]["x"].GetInt(), 3);
    EXPECT_DOUBLE_EQ(value["position"]["z"].GetDouble(), 50.0);
    EXPECT_EQ(value["rotation"].GetInt(), 5);
    RoomDecorationItem back;
    ASSERT_TRUE(back.readFrom(value));
    // equalTo also compares the item index, so it is set by hand to keep this check about the
    // fields that went through JSON.
    back.setItemIndex(item.getItemIndex());
    EXPECT_TRUE(back.equalTo(&item));

    // Nothing has been logged so far, not even for the replaced rotation. The two reads below must
    // fail and add one line each.
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(RoomDecorationItem().readFrom(parse(R"({"rotation": 2})")));
    EXPECT_FALSE(RoomDecorationItem().readFrom(parse(R"({"id": 1, "position": {"x": -1, "y": 2}})")));
    engine::setLogSink(nullptr);
    ASSERT_EQ(logged.size(), 2u);
    // The -1 is the id of an item that has not received one. In the next message z is printed as
    // 0.00 because the position gave none.
    EXPECT_EQ(logged[0], "RoomDecorationItem::readFrom:  id(-1), no id founded in json");
    EXPECT_EQ(logged[1], "x(-1) y(2) z(0.00), invalid position");
}

TEST(RoomDecorationItemTest, EqualityWithinEpsilon)
{
    engine::RefPtr<RoomDecorationItem> a = RoomDecorationItem::create(1, 0, Rotation0, {1.0f, 2, 0});
    // This literal lands one float step above 1, a difference of about 0.00000012, and must count
    // as equal. The 0.001 tried further down must not.
    engine::RefPtr<RoomDecorationItem> b = RoomDecorationItem::create(1, 0, Rotation0, {1.0000001f, 2, 0});
    EXPECT_TRUE(a->equalTo(b));
    EXPECT_FALSE(a->equalTo(nullptr));
    b->setPosition({1.001f, 2, 0});
    EXPECT_FALSE(a->equalTo(b));
    // The earlier difference is undone before the next one is introduced, here and again for the
    // index, so each failed comparison has a single cause.
    b->setPosition({1, 2, 0});
    b->setItemIndex(1);
    EXPECT_FALSE(a->equalTo(b));
    b->setItemIndex(0);
    b->setRotation(Rotation90);
    EXPECT_FALSE(a->equalTo(b));
}

TEST(RoomDecorationItemTest, OperationMarks)
{
    // Runs through all 16 pairs of pending and new operation. setOperation plants the starting
    // mark directly; updateOperation is what merges.
    const DecorationOperation all[] = {OperationNone, OperationAdd, OperationDelete, OperationReAdd};
    for (DecorationOperation current : all) {
        for (DecorationOperation op : all) {
            RoomDecorationItem item;
            item.setOperation(current);
            item.updateOperation(op);
            // By default the new operation wins. A pending add stays an add unless a delete
            // cancels it to none, as the item was never stored. A pending delete stays a delete
            // unless an add turns it into a re-add. So add then re-add is still add, and re-add
            // then delete is delete.
            DecorationOperation expected = op;
            if (current == OperationAdd) expected = op == OperationDelete ? OperationNone : OperationAdd;
            if (current == OperationDelete) expected = op == OperationAdd ? OperationReAdd : OperationDelete;
            EXPECT_EQ(item.getOperation(), expected) << current << " + " << op;
        }
    }
}

TEST_F(DecorationFilesTest, PlacedItemsAndStoreEntriesFindTheirRecords)
{
    ResTable::getInstance()->init();
    engine::RefPtr<RoomDecorationItem> placed = RoomDecorationItem::create(3001, 0, Rotation0, {});
    DecorationItem* record = placed->getShopItem();
    ASSERT_NE(record, nullptr);
    // Pointer equality: the placed item and the manager hand out the same record object, not two
    // equal copies.
    EXPECT_EQ(record, DecorationManager::getInstance()->getShopItemByID(3001));
    EXPECT_EQ(DecorationManager::getInstance()->getShopItemByID(10001), nullptr); // a suit
    engine::RefPtr<RoomDecorationItem> other = RoomDecorationItem::create(3002, 4, Rotation90, {1, 1, 0});
    // Called for its effect alone, so that copyTo below lands on an item that has already looked
    // up record 3002.
    other->getShopItem();
    placed->copyTo(other);
    EXPECT_EQ(other->getId(), 3001);
    EXPECT_EQ(other->getItemIndex(), 0);

    // Listed in exactly the reverse of the expected order, so a sort that did nothing would fail.
    std::vector<engine::RefPtr<StoreDecorationItem>> list = {StoreDecorationItem::create(9999, 1, false),
                                                             StoreDecorationItem::create(5001, 1, false),
                                                             StoreDecorationItem::create(3001, 1, true)};
    // Entry 9999 has no record and answers with an empty category item and icon. It is checked
    // here because sorting moves it to the end.
    EXPECT_EQ(list[0]->getCategoryItem().getId(), 0);
    EXPECT_EQ(list[0]->getDecoIcon(), "");
    StoreDecorationItem::sortDecorations(list, 0);
    EXPECT_EQ(list[0]->getId(), 3001); // priority 1 before priority 0, missing record last
    EXPECT_EQ(list[1]->getId(), 5001);
    EXPECT_EQ(list[2]->getId(), 9999);
    EXPECT_EQ(list[1]->getDecoIcon(), writable("Download/5001.png"));
}

TEST_F(DecorationFilesTest, SuitsKeepTheItemsThatRead)
{
    engine::RefPtr<DecorationSuit> suit = DecorationSuit::create();
    ASSERT_TRUE(suit->readFrom(std::string("10001/10001.json"), false));
    EXPECT_TRUE(suit->isSuit());
    ASSERT_EQ(suit->getItems().size(), 2u);
    EXPECT_EQ(suit->getItems()[0]->getRotation(), Rotation90);
    EXPECT_FLOAT_EQ(suit->getItems()[0]->getPosition().z, 0.5f);
    // clone() returns a base type, hence the cast, and its own reference is dropped on the next
    // line as with copy() above.
    engine::RefPtr<DecorationSuit> copy = static_cast<DecorationSuit*>(suit->clone());
    copy->release();
    // The copied suit points to the same item objects, so changing an item through one suit shows
    // in the other.
    EXPECT_EQ(copy->getItems()[1], suit->getItems()[1]);
    // An empty decoration list makes the whole suit unreadable.
    EXPECT_FALSE(DecorationSuit::create()->readFrom(parse(R"({"id": 1, "category_id": 10, "decoration": []})"), false));
}

} // namespace
