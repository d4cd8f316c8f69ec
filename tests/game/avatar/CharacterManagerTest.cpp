// The character manager as a table of calls with no scene.
#include "game/app/UserAccount.h"
#include "tests/game/avatar/AvatarFixture.h"

namespace {

// Role records go in through role() and come back as stored records, models or avatars, all from
// one manager. There are three layers to keep apart: the record as received, the model built from
// it, and the avatar made from a model for a preset.
class CharacterManagerTest : public AvatarFixture {
protected:
    CharacterManager* manager() { return CharacterManager::getInstance(); }
    static KessaHouse::Protocol_RoleInfo role(int64_t uid, int gender, std::vector<int> worn = {})
    {
        KessaHouse::Protocol_RoleInfo r;
        r.uid = uid;
        r.gender = static_cast<int8_t>(gender);
        // The nickname follows from the id, so role(8, 1) is "kid8", which a later test reads back
        // as the model's role name.
        r.nickname = "kid" + std::to_string(uid);
        for (int id : worn) {
            KessaHouse::Protocol_FineryItem item;
            item.itemId = id;
            r.finery.push_back(item);
        }
        return r;
    }
};

TEST_F(CharacterManagerTest, StartState)
{
    EXPECT_EQ(manager()->getOwnUserId(), -1);
    EXPECT_EQ(manager()->getPoints(), 0);
    EXPECT_FALSE(manager()->getVisitorMode());
    EXPECT_EQ(manager()->getClosetCategory(), 108);
    EXPECT_EQ(manager()->getDecorationEditorCategory(), 11);
    // With no own user set, the own gender is 1, although the record of an unknown user reports 0.
    EXPECT_EQ(manager()->getMyGender(), 1);
}

TEST_F(CharacterManagerTest, RoleRecords)
{
    // An unknown id gives an otherwise empty record that carries the id asked for, so callers get
    // no failure to test for.
    KessaHouse::Protocol_RoleInfo unknown = manager()->getRoleInfo(77);
    EXPECT_EQ(unknown.uid, 77);
    EXPECT_EQ(unknown.gender, 0);
    EXPECT_TRUE(unknown.nickname.empty());
    EXPECT_TRUE(unknown.finery.empty());

    manager()->addRoleInfo(role(5, 0, {220200001}));
    // The update differs in gender and has no clothes on purpose. For a known user those two are
    // ignored, so an update without finery doesn't undress anyone, while the part numbers are
    // taken over.
    KessaHouse::Protocol_RoleInfo update = role(5, 1, {});
    update.part4 = 300030011;
    update.part9 = 99;
    manager()->updateRoleInfo(update);
    KessaHouse::Protocol_RoleInfo stored = manager()->getRoleInfo(5);
    EXPECT_EQ(stored.gender, 0);
    ASSERT_EQ(stored.finery.size(), 1u);
    EXPECT_EQ(stored.finery[0].itemId, 220200001);
    EXPECT_EQ(stored.part4, 300030011);
    EXPECT_EQ(stored.part9, 99);
    // an unknown user is stored whole
    manager()->updateRoleInfo(role(6, 1, {210200001}));
    EXPECT_EQ(manager()->getRoleInfo(6).finery.size(), 1u);

    // User 5 has gender 0, unlike the 1 given when no own user is set, so the answer must come
    // from the stored record.
    manager()->setOwnUserId(5);
    EXPECT_EQ(manager()->getMyGender(), 0);
}

TEST_F(CharacterManagerTest, MyMivoIsTheLoggedInAccountNumber)
{
    const int64_t before = UserAccount::getInstance()->getAccountNumber();
    // The account is shared by the whole process, so the test puts the old number back, and checks
    // that the manager follows that change too.
    UserAccount::getInstance()->setAccountNumber(10003);
    EXPECT_EQ(manager()->getMyMivo(), 10003);
    UserAccount::getInstance()->setAccountNumber(before);
    EXPECT_EQ(manager()->getMyMivo(), before);
}

TEST_F(CharacterManagerTest, ModelsFromRoleRecords)
{
    manager()->addCharacterModel(role(8, 1));
    CharacterModel* model = manager()->getModelByID(8);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->getGender(), 1);
    EXPECT_EQ(model->getRoleName(), "kid8");
    const std::map<std::string, int> defaults = {
        {"face", 300010002}, {"eyes", 300030000}, {"brow", 300060008}, {"nose", 300040000}, {"mouth", 300050000}};
    for (const auto& [part, id] : defaults) {
        ASSERT_EQ(model->getFaceMaterials().count(part), 1u) << part;
        // The role sets no face parts, so each of the five must hold its default.
        EXPECT_EQ(model->getFaceMaterials().at(part)->getId(), id);
    }
    auto download = manager()->getDownloadById(8);
    ASSERT_EQ(download.size(), 1u);
    // A user who wears nothing still has one item to fetch, 1000, the default shoes. An unknown
    // user has none.
    EXPECT_EQ(download[0]->getId(), 1000);
    EXPECT_TRUE(manager()->getDownloadById(404).empty());

    // The middle id has no catalogue record. It is dropped from the result, and the other two keep
    // their order.
    manager()->addCharacterModel(role(9, 0, {220200001, 424242424, 220300001}));
    auto worn = manager()->getDressByRoleInfo(manager()->getRoleInfo(9));
    ASSERT_EQ(worn.size(), 2u);
    EXPECT_EQ(worn[0]->getId(), 220200001);
    EXPECT_EQ(worn[1]->getId(), 220300001);
}

TEST_F(CharacterManagerTest, OwnAvatarAndPresets)
{
    manager()->addCharacterModel(role(1, 1));
    manager()->addCharacterModel(role(3, 0));
    // Both models exist, yet without an own user or visitor mode there is no "myself" to return.
    // Visitor mode then gives user 1, and an own id of 3 gives user 3 once that mode is off.
    EXPECT_EQ(manager()->getMyself("host"), nullptr);
    manager()->setVisitorMode(true);
    engine::RefPtr<Character> visitor = manager()->getMyself("host");
    ASSERT_TRUE(visitor);
    EXPECT_EQ(visitor->getModel()->getUserId(), 1);
    manager()->setVisitorMode(false);
    manager()->setOwnUserId(3);
    engine::RefPtr<Character> own = manager()->getMyself("shop");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->getModel()->getUserId(), 3);
    EXPECT_EQ(manager()->getCharacterByID(404, "host"), nullptr);

    struct Row {
        const char* preset;
        float scale;
        bool left, front, mirrored;
    };
    for (const Row& row : {Row{"shop", 0.5f, true, true, true}, Row{"host", 0.32f, true, true, true},
                           Row{"guest", 0.32f, false, true, false}}) {
        engine::RefPtr<Character> avatar = manager()->getCharacterByID(3, row.preset);
        ASSERT_TRUE(avatar);
        EXPECT_EQ(avatar->getLocalZOrder(), 2) << row.preset;
        EXPECT_EQ(avatar->getMotionState(), "stand") << row.preset;
        EXPECT_FLOAT_EQ(avatar->getRoleScale(), row.scale) << row.preset;
        EXPECT_EQ(avatar->isLeft(), row.left) << row.preset;
        EXPECT_EQ(avatar->isFront(), row.front) << row.preset;
        EXPECT_TRUE(avatar->isVisible());
        // Mirroring appears in the sign of the X scale, while the Y scale stays positive. "host"
        // and "guest" share a scale and differ in the way they face.
        EXPECT_EQ(avatar->getFrontArmature()->getScaleX() < 0, row.mirrored) << row.preset;
        EXPECT_FLOAT_EQ(avatar->getFrontArmature()->getScaleY(), row.scale);
    }
}

TEST_F(CharacterManagerTest, RemovingModelsAndItems)
{
    manager()->setOwnUserId(3);
    manager()->addCharacterModel(role(3, 0, {220200001, 220300001}));
    manager()->addCharacterModel(role(4, 0));
    // The own model survives its removal; user 4, who is not the own user, is really removed.
    manager()->removeCharacterModel(3);
    EXPECT_TRUE(manager()->getModelByID(3));
    manager()->removeCharacterModel(4);
    EXPECT_FALSE(manager()->getModelByID(4));

    // Removing one item has to reach both the stored record and the model's list of materials, or
    // the two would disagree on what the user wears.
    manager()->removeSpecificDress(3, cloth(220200001));
    KessaHouse::Protocol_RoleInfo stored = manager()->getRoleInfo(3);
    ASSERT_EQ(stored.finery.size(), 1u);
    EXPECT_EQ(stored.finery[0].itemId, 220300001);
    auto download = manager()->getDownloadById(3);
    ASSERT_EQ(download.size(), 1u);
    EXPECT_EQ(download[0]->getId(), 220300001);
    // An unknown user and a null item are accepted and change nothing, as the count below
    // confirms.
    manager()->removeSpecificDress(404, cloth(220200001));
    manager()->removeSpecificDress(3, nullptr);
    EXPECT_EQ(manager()->getRoleInfo(3).finery.size(), 1u);
}

TEST_F(CharacterManagerTest, PointsMessagesAndNotes)
{
    KessaHouse::RoleWealth wealth;
    manager()->setPoints(12);
    // Wealth without items leaves the points alone, so the 12 set before must survive.
    manager()->setMoney(wealth);
    EXPECT_EQ(manager()->getPoints(), 12);
    KessaHouse::RoleWealthItem item;
    item.amount = 640;
    wealth.items.push_back(item);
    // The list holds copies, so the item can be reused with a new amount. The points come from the
    // first entry: 640, not 5 and not the sum 645.
    item.amount = 5;
    wealth.items.push_back(item);
    manager()->setMoney(wealth);
    EXPECT_EQ(manager()->getPoints(), 640);

    std::vector<KessaHouse::Message> messages(4);
    // One of the four messages is read, which leaves 3 unread. The new-message count set below is
    // a number of its own and isn't derived from this list.
    messages[1].isRead = 1;
    manager()->setMessages(messages);
    EXPECT_EQ(manager()->getUnreadMsgNumber(), 3);
    manager()->setNewMessageCount(7);
    EXPECT_EQ(manager()->getNewMessageCount(), 7);

    manager()->addCharacterModel(role(3, 0));
    manager()->setKessaFeed(3, "smile#pose_stand#hello");
    manager()->setKessaFeed(404, "ignored#x#y");
    EXPECT_EQ(manager()->getModelByID(3)->getKessaFeed(), "smile#pose_stand#hello");
}

} // namespace
