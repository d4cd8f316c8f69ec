// The roles the server keeps: only ones every client can draw, whether created or updated.
#include "ServerTestSupport.h"

#include "game/protocol/messages/RoleLimits.h"

using namespace server;
using namespace server::test;
using namespace KessaHouse;

namespace {

// Sends roles through both ways in, update and create, and checks what storage holds afterwards.
// One table of faults serves both tests: each row changes a new copy of a role that is otherwise
// acceptable, and the server must answer kResultBadRequest and store nothing of it. The last test
// takes the opposite side, with roles that have to be kept as sent. A new rule for roles needs one
// more row in the table to be covered both ways.
class RoleRulesTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        alice = sessionOf(kAlice);
    }
    GameSession alice;
};

Protocol_FineryItem worn(int64_t id)
{
    Protocol_FineryItem item;
    item.itemId = id;
    return item;
}

// Each change turns the stored female role (小美) into one the server must refuse.
struct Refused {
    const char* what;
    // Runs on a copy of a good role and should bring in a single fault; a second one could cause
    // the refusal and hide that the first is no longer checked.
    std::function<void(Protocol_RoleInfo&)> change;
};

// The rows are built on the first call and shared by both tests. They expect a role of gender 1:
// the row with the other gender's item, for one, would be no fault on a male role.
const std::vector<Refused>& refusals()
{
    // The face tag beyond 32 bits has 300060008 in its low half, the very value seeded for Alice's
    // part10, so a check made after cutting to 32 bits would let it through. The names with DEL
    // and the C1 control are split into two literals because a hex escape would take the following
    // b as another digit.
    static const std::vector<Refused> rows = {
        {"a built-in default", [](Protocol_RoleInfo& r) { r.finery.push_back(worn(10000)); }},
        {"a negative ID", [](Protocol_RoleInfo& r) { r.finery.push_back(worn(-210100001)); }},
        {"an ID no catalogue holds", [](Protocol_RoleInfo& r) { r.finery.push_back(worn(219999999)); }},
        {"a suit", [](Protocol_RoleInfo& r) { r.finery.push_back(worn(210700001)); }},
        {"a served suit", [](Protocol_RoleInfo& r) { r.finery.push_back(worn(210700003)); }},
        {"an item of the other gender", [](Protocol_RoleInfo& r) { r.finery.push_back(worn(220100001)); }},
        {"a reward not won", [](Protocol_RoleInfo& r) { r.finery.push_back(worn(210100005)); }},
        {"the same ID twice", [](Protocol_RoleInfo& r) { r.finery = {worn(210100001), worn(210100001)}; }},
        {"more than 64 items", [](Protocol_RoleInfo& r) { r.finery.assign(65, worn(210100001)); }},
        {"eyes in the face tag", [](Protocol_RoleInfo& r) { r.part6 = 300030000; }},
        {"a male face part", [](Protocol_RoleInfo& r) { r.part4 = 320030011; }},
        {"an unknown face part", [](Protocol_RoleInfo& r) { r.part7 = 300059999; }},
        {"a nose in the brow tag", [](Protocol_RoleInfo& r) { r.part10 = 300040000; }},
        {"a clothing item in the eyes tag", [](Protocol_RoleInfo& r) { r.part4 = 210100001; }},
        {"a face tag beyond 32 bits", [](Protocol_RoleInfo& r) { r.part10 = 0x100000000LL + 300060008; }},
        {"gender 2", [](Protocol_RoleInfo& r) { r.gender = 2; }},
        {"an empty name", [](Protocol_RoleInfo& r) { r.nickname.clear(); }},
        {"a name over the limit", [](Protocol_RoleInfo& r) { r.nickname = std::string(kMaxNicknameBytes + 1, 'a'); }},
        {"a name that is not UTF-8", [](Protocol_RoleInfo& r) { r.nickname = "ab\xFF"; }},
        {"a name with a control character", [](Protocol_RoleInfo& r) { r.nickname = "a\nb"; }},
        {"a name with DEL", [](Protocol_RoleInfo& r) { r.nickname = "a\x7F" "b"; }},
        {"a name with a C1 control", [](Protocol_RoleInfo& r) { r.nickname = "a\xC2\x85" "b"; }},
    };
    return rows;
}

TEST_F(RoleRulesTest, UpdatesOfRolesNoClientCanDrawAreRefusedAndChangeNothing)
{
    const Protocol_RoleInfo stored = *app->storage().findRole(alice.uid);
    for (const Refused& row : refusals()) {
        // Adds the row's description to any failure below, which would otherwise not say which row
        // it was.
        SCOPED_TRACE(row.what);
        C2S_UpdateRole update;
        update.mode = 1;
        update.role = stored;
        row.change(update.role);
        EXPECT_EQ(ask<S2C_UpdateRole>(alice, update).result, kResultBadRequest);
        // Compares the whole role, so a refused update that changed some other field is caught as
        // well.
        EXPECT_EQ(*app->storage().findRole(alice.uid), stored);
    }
}

TEST_F(RoleRulesTest, CreatesOfRolesNoClientCanDrawAreRefusedAndStoreNothing)
{
    GameSession newcomer{kNewcomer, -1};
    C2S_LoginAndGetUid login;
    login.account = std::to_string(kNewcomer);
    ask<S2C_LoginAndGetUid>(newcomer, login);
    // Without a user of its own the newcomer could be refused for that reason, and every row would
    // pass without testing its fault.
    ASSERT_GT(newcomer.uid, 0);
    Protocol_RoleInfo base;
    base.uid = newcomer.uid;
    base.gender = 1;
    base.nickname = "新来的";
    base.finery = {worn(210100001)};
    for (const Refused& row : refusals()) {
        SCOPED_TRACE(row.what);
        C2S_CreateRole create;
        create.role = base;
        row.change(create.role);
        EXPECT_EQ(ask<S2C_CreateRole>(newcomer, create).result, kResultBadRequest);
        // Checked after each row, which also makes sure that the next create is again a first one.
        EXPECT_FALSE(app->storage().findRole(newcomer.uid).has_value());
    }
    // The same role without the fault is kept.
    C2S_CreateRole create;
    create.role = base;
    create.role.part4 = 310030011; // a served female eyes part
    // Shows that the base role is acceptable by itself, so the refusals above were due to the
    // changes.
    ASSERT_EQ(ask<S2C_CreateRole>(newcomer, create).result, 0);
    EXPECT_EQ(app->storage().findRole(newcomer.uid)->part4, 310030011);
}

TEST_F(RoleRulesTest, WhatAClientCanDrawIsStoredAsSent)
{
    const Protocol_RoleInfo stored = *app->storage().findRole(alice.uid);
    // The table above has this same ID refused as a reward not won; recording the reward for Alice
    // is what makes it wearable here.
    app->storage().addReward(alice.uid, 210100005);
    struct Kept {
        const char* what;
        std::vector<int64_t> finery;
        int64_t eyes;
    };
    // The rows run from the least a role can have to items from several sources, all wearable by a
    // female role. Eyes of 0 stand for the default face.
    const Kept rows[] = {
        {"nothing worn, default face", {}, 0},
        {"an item for both and a won reward", {230100001, 210100005}, 0},
        {"a served item and served eyes", {210100004, 210200001}, 310030011},
    };
    for (const Kept& row : rows) {
        SCOPED_TRACE(row.what);
        C2S_UpdateRole update;
        update.mode = 1;
        update.role = stored;
        // Removes the seeded outfit, so that the row's items are all that is worn.
        update.role.finery.clear();
        for (int64_t id : row.finery) update.role.finery.push_back(worn(id));
        update.role.part4 = row.eyes;
        ASSERT_EQ(ask<S2C_UpdateRole>(alice, update).result, 0);
        // Hides the fixture's clock of the same name until the end of the loop body.
        const Protocol_RoleInfo now = *app->storage().findRole(alice.uid);
        // Vector equality covers order and number too, so the server may neither sort nor drop
        // items.
        EXPECT_EQ(now.finery, update.role.finery);
        EXPECT_EQ(now.part4, row.eyes);
    }
}

} // namespace
