// Request frames as they leave SocketProxy: header bytes, command numbers, the fields each
// operation fills (argument order included), refused requests and the heartbeat.
#include "tests/game/protocol/CodecTestSupport.h"
#include "tests/game/protocol/FakeHostServices.h"

#include "engine/base/Log.h"
#include "game/protocol/NexoSend.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/RequestEncoder.h"
#include "game/protocol/SocketProxy.h"
#include "game/protocol/messages/KessaHousePack.h"
#include "game/room/RoomDecorationItem.h"

#include <functional>

using namespace codec_test;
using namespace KessaHouse;

namespace {

// Drives the SocketProxy singleton and inspects the frames it hands to a fake host. A request made
// through proxy passes the registered send callback and ends up in _host.sent, from which the
// helpers take the raw bytes or unpack the body into a record again. Some tests compare literal
// hex, which pins the wire format; others compare decoded fields, which pins the argument order.
// Refusals are recognised by a false result, an unchanged _host.sent and a line in _log. The last
// test calls encodeGrowingRequest directly and needs no fixture.
class SocketProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::setServices(&_host);
        SocketProxy::getInstance()->registerCallback(nexoSendCallback);
        CharacterManager::getInstance()->setOwnUserId(0x0102030405060708LL);
        engine::setLogSink([this](const std::string& line) { _log += line + "\n"; });
    }

    // The singletons outlive the test while _host and _log do not, so the service pointer and the
    // sink that captured this must be taken back here.
    void TearDown() override
    {
        SocketProxy::getInstance()->registerCallback(nullptr);
        host::setServices(nullptr);
        CharacterManager::getInstance()->setOwnUserId(0);
        engine::setLogSink(nullptr);
    }

    // Gives an empty string when nothing was sent, because back() on an empty list is undefined.
    std::string lastFrame() const
    {
        if (_host.sent.empty())
            return {};
        const auto& frame = _host.sent.back().frame;
        return std::string(frame.begin(), frame.end());
    }

    // Needs a frame with a complete header: on an empty one substr throws std::out_of_range. Tests
    // therefore assert that the send succeeded first.
    std::string lastBody() const { return lastFrame().substr(SocketProxy::kHeaderSize); }

    // Decodes the last body with the same codec that wrote it. The check is EXPECT because ASSERT
    // cannot be used in a function that returns a value; after a failed unpack the caller still
    // gets whatever was filled in.
    template <typename Request>
    Request lastRequest() const
    {
        const std::string body = lastBody();
        Request request;
        uint32_t length = static_cast<uint32_t>(body.size());
        EXPECT_EQ(unpack(body.data(), length, request), 0);
        return request;
    }

    SocketProxy& proxy = *SocketProxy::getInstance();
    FakeHostServices _host;
    std::string _log;
};

TEST_F(SocketProxyTest, LoadRoleFramesItsBodyWithTheHeader)
{
    ASSERT_TRUE(proxy.loadRole(5));
    ASSERT_EQ(_host.sent.size(), 1u);
    EXPECT_EQ(_host.sent[0].commandName, "lc.network.util");
    EXPECT_EQ(_host.sent[0].command, 101);
    // The first word is the whole frame: 0x1A = 26, that is 24 header bytes and 2 of body. The
    // word at offset 12 is the command, 0x65 = 101, followed by the own user ID in eight bytes.
    // The body 00 05 is a head for tag 0 and the value 5.
    EXPECT_EQ(hex(lastFrame()), "00 00 00 1A 00 00 5B A0 00 00 30 39 00 00 00 65 "
                                "01 02 03 04 05 06 07 08 00 05");
    EXPECT_EQ(proxy.getUserId(), 0x0102030405060708LL);

    // A zero needs no value byte, so the body shrinks to the single head 0C and the length word to
    // 0x19 = 25. The header follows the changed own user ID as well.
    CharacterManager::getInstance()->setOwnUserId(0);
    ASSERT_TRUE(proxy.loadRole(0));
    EXPECT_EQ(hex(lastFrame()), "00 00 00 19 00 00 5B A0 00 00 30 39 00 00 00 65 "
                                "00 00 00 00 00 00 00 00 0C");
    EXPECT_EQ(proxy.getUserId(), 0);
}

TEST_F(SocketProxyTest, BodiesPinTheArgumentToTagMappings)
{
    // 300 is 0x012C, which takes two value bytes after the head 01.
    ASSERT_TRUE(proxy.buyPresentItem(300));
    EXPECT_EQ(_host.sent.back().command, 1001);
    EXPECT_EQ(hex(lastBody()), "01 01 2C 1C"); // no purchase ID: a bare head for 0 at tag 1
    ASSERT_TRUE(proxy.buyPresentItem(300, 0x1234));
    EXPECT_EQ(hex(lastBody()), "01 01 2C 11 12 34"); // the ID in the fewest bytes that hold it

    // The second string argument goes to tag 1, the first to tag 2.
    ASSERT_TRUE(proxy.addRoleBoard(9, "img", "nick", 1, "hi", "smile"));
    EXPECT_EQ(_host.sent.back().command, 901);
    // The high half of a head byte is the tag. 16 04 opens tag 1 with the four letters of "nick",
    // 26 03 tag 2 with "img", 36 02 tag 3 with "hi", 46 05 tag 4 with "smile", and 50 01 is the
    // gender at tag 5.
    EXPECT_EQ(hex(lastBody()), "00 09 16 04 6E 69 63 6B 26 03 69 6D 67 36 02 68 69 46 05 73 6D 69 6C 65 50 01");

    // The flag goes to tag 2 as 0 or 1, the expression to tag 3.
    ASSERT_TRUE(proxy.updateRoleNote(9, "ok", "xy", true));
    EXPECT_EQ(_host.sent.back().command, 800);
    EXPECT_EQ(hex(lastBody()), "00 09 16 02 6F 6B 20 01 36 02 78 79");
    ASSERT_TRUE(proxy.updateRoleNote(9, "ok", "xy", false));
    // False is still written, as the bare head 2C; the field is not left out.
    EXPECT_EQ(hex(lastBody()), "00 09 16 02 6F 6B 2C 36 02 78 79");

    ASSERT_TRUE(proxy.sendTaskResult(9, 300, 0, 7, 1));
    EXPECT_EQ(_host.sent.back().command, 402);
    // The two 2C bytes differ in meaning: the first is the low byte of 300 (11 01 2C), the second
    // the head of the zero at tag 2.
    EXPECT_EQ(hex(lastBody()), "00 09 11 01 2C 2C 30 07 40 01");
}

TEST_F(SocketProxyTest, EveryOperationSendsItsCommandAndFields)
{
    // Shared by createRole and updateRole. The uin lies above 2147483647, so it checks that the
    // top bit of an unsigned value survives.
    Protocol_RoleInfo role;
    role.uid = 42;
    role.nickname = "阿花";
    role.finery = {{{}, 0, 10001, 0}};
    role.uin = 0x80000001u;

    // One row per operation: send makes the call, check decodes what went out. Both capture by
    // reference and run inside this test, so role and the fixture are still alive.
    struct Case {
        const char* label;
        std::function<bool()> send;
        int command;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"loadResTable", [&] { return proxy.loadResTable(); }, 1,
         [&] { EXPECT_EQ(lastRequest<C2S_GetResource>().uid, 0x0102030405060708LL); }},
        {"getUid", [&] { return proxy.getUid("kessa:77"); }, 2,
         [&] { EXPECT_EQ(lastRequest<C2S_LoginAndGetUid>().account, "kessa:77"); }},
        {"getUpdateInfo", [&] { return proxy.getUpdateInfo(3, -4, 0xFFFFFFF0u); }, 3,
         [&] {
             // The three arguments differ in value and sign, so a swap or a lost sign shows up.
             auto r = lastRequest<C2S_GetUpdateInfo>();
             EXPECT_EQ(r.uid, 3);
             EXPECT_EQ(r.value1, -4);
             EXPECT_EQ(r.value2, 0xFFFFFFF0u);
         }},
        {"dataReport", [&] { return proxy.dataReport({{"k", "v"}, {"a", ""}}); }, 4,
         [&] { EXPECT_EQ(lastRequest<C2S_DataReport>().items, (std::map<std::string, std::string>{{"k", "v"}, {"a", ""}})); }},
        {"createRole", [&] { return proxy.createRole(role); }, 100,
         [&] { EXPECT_TRUE(lastRequest<C2S_CreateRole>().role == role); }},
        {"loadRole", [&] { return proxy.loadRole(11); }, 101, [&] { EXPECT_EQ(lastRequest<C2S_LoadRole>().uid, 11); }},
        {"loadFriend", [&] { return proxy.loadFriend(12); }, 103,
         [&] { EXPECT_EQ(lastRequest<C2S_LoadOtherRole>().uid, 12); }},
        {"updateRole", [&] { return proxy.updateRole(role, 3); }, 104,
         [&] {
             // The mode is the second argument of the call but a field beside the role in the
             // record.
             auto r = lastRequest<C2S_UpdateRole>();
             EXPECT_EQ(r.mode, 3);
             EXPECT_TRUE(r.role == role);
         }},
        {"updateH5Url", [&] { return proxy.updateH5Url(0, "http://r/role.png", ""); }, 105,
         [&] {
             auto r = lastRequest<C2S_UpdateH5>();
             EXPECT_EQ(r.info.kind, 0);
             EXPECT_EQ(r.info.roleUrl, "http://r/role.png");
             EXPECT_EQ(r.info.roomUrl, "");
         }},
        {"loadRoom", [&] { return proxy.loadRoom(13); }, 200,
         [&] { EXPECT_EQ(lastRequest<C2S_LoadRoleRoom>().uid, 13); }},
        {"loadTask", [&] { return proxy.loadTask(14, 15, 1); }, 401,
         [&] {
             auto r = lastRequest<C2S_GetTask>();
             EXPECT_EQ(r.uid, 14);
             EXPECT_EQ(r.selfUid, 15);
             EXPECT_EQ(r.timing, 1);
         }},
        {"sendTaskResult", [&] { return proxy.sendTaskResult(16, 65535, 0, 17, 1); }, 402,
         [&] {
             // 65535 does not fit a signed 16-bit field, where it would come back as -1. The two
             // user IDs, 16 and 17, differ so that they cannot be confused.
             auto r = lastRequest<C2S_TaskResult>();
             EXPECT_EQ(r.uid, 16);
             EXPECT_EQ(r.taskId, 65535);
             EXPECT_EQ(r.mark, 0);
             EXPECT_EQ(r.selfUid, 17);
             EXPECT_EQ(r.flag, 1);
         }},
        {"loadTaskStat", [&] { return proxy.loadTaskStat(18); }, 403,
         [&] { EXPECT_EQ(lastRequest<C2S_GetTaskStat>().uid, 18); }},
        {"loadFriendList", [&] { return proxy.loadFriendList(19); }, 500,
         [&] { EXPECT_EQ(lastRequest<C2S_LoadFriendList>().uid, 19); }},
        {"addFriend", [&] { return proxy.addFriend(20); }, 501, [&] { EXPECT_EQ(lastRequest<C2S_AddFriend>().uid, 20); }},
        {"deleteFriend", [&] { return proxy.deleteFriend(21); }, 502,
         [&] { EXPECT_EQ(lastRequest<C2S_DeleteFriend>().uid, 21); }},
        {"getHotUser", [&] { return proxy.getHotUser(22); }, 503, [&] { EXPECT_EQ(lastRequest<C2S_GetHotUser>().uid, 22); }},
        {"loadRoleSign", [&] { return proxy.loadRoleSign(23); }, 600,
         [&] { EXPECT_EQ(lastRequest<C2S_LoadRoleSign>().uid, 23); }},
        {"roleSign", [&] { return proxy.roleSign(24); }, 601, [&] { EXPECT_EQ(lastRequest<C2S_RoleSign>().uid, 24); }},
        {"loadRoleMsg", [&] { return proxy.loadRoleMsg(25); }, 700,
         [&] { EXPECT_EQ(lastRequest<C2S_LoadRoleMsg>().uid, 25); }},
        {"readRoleMsg", [&] { return proxy.readRoleMsg(26); }, 703,
         [&] { EXPECT_EQ(lastRequest<C2S_ReadRoleMsg>().uid, 26); }},
        {"newMsgNum", [&] { return proxy.newMsgNum(27); }, 704, [&] { EXPECT_EQ(lastRequest<C2S_NewMsgNum>().uid, 27); }},
        {"updateRoleNote", [&] { return proxy.updateRoleNote(28, "开心", "e1", true); }, 800,
         [&] {
             auto r = lastRequest<C2S_UpdateRoleNote>();
             EXPECT_EQ(r.uid, 28);
             EXPECT_EQ(r.text, "开心");
             EXPECT_EQ(r.mark, 1);
             EXPECT_EQ(r.expression, "e1");
         }},
        {"loadRoleNote", [&] { return proxy.loadRoleNote(29); }, 801,
         [&] { EXPECT_EQ(lastRequest<C2S_LoadRoleNote>().uid, 29); }},
        {"loadRoleBoard", [&] { return proxy.loadRoleBoard(30, -1, -1, -1); }, 900,
         [&] {
             // Negative cursors must keep their sign on the way through.
             auto r = lastRequest<C2S_LoadRoleBoard>();
             EXPECT_EQ(r.uid, 30);
             EXPECT_EQ(r.cursorA, -1);
             EXPECT_EQ(r.cursorB, -1);
             EXPECT_EQ(r.cursorC, -1);
         }},
        {"addRoleBoard", [&] { return proxy.addRoleBoard(31, "pic.png", "小李", 2, "你好", "e2"); }, 901,
         [&] {
             // The image is passed before the name; different texts show that each reaches its own
             // field.
             auto r = lastRequest<C2S_AddRoleBoard>();
             EXPECT_EQ(r.uid, 31);
             EXPECT_EQ(r.name, "小李");
             EXPECT_EQ(r.image, "pic.png");
             EXPECT_EQ(r.text, "你好");
             EXPECT_EQ(r.expression, "e2");
             EXPECT_EQ(r.gender, 2);
         }},
        {"newBoardNum", [&] { return proxy.newBoardNum(32); }, 903,
         [&] { EXPECT_EQ(lastRequest<C2S_NewBoardNum>().uid, 32); }},
        {"getPresentBoxList", [&] { return proxy.getPresentBoxList(33); }, 1000,
         [&] { EXPECT_EQ(lastRequest<C2S_GetLotteryList>().uid, 33); }},
        {"buyPresentItem", [&] { return proxy.buyPresentItem(34); }, 1001,
         [&] { EXPECT_EQ(lastRequest<C2S_BuyLottery>().boxId, 34); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Comparing with the earlier count proves that the call sent exactly one frame, so the
        // checks below cannot be reading the previous row's.
        const size_t before = _host.sent.size();
        ASSERT_TRUE(c.send());
        ASSERT_EQ(_host.sent.size(), before + 1);
        EXPECT_EQ(_host.sent.back().command, c.command);
        const std::string frame = lastFrame();
        // The command reaches the host twice, as a separate number and inside the header at offset
        // 12, and both must agree. The word at offset 0 must equal the real frame size.
        EXPECT_EQ(static_cast<int>(zolt::loadBigEndian32(frame.data() + 12)), c.command);
        EXPECT_EQ(zolt::loadBigEndian32(frame.data()), frame.size());
        c.check();
    }
}

// Makes items whose properties repeat with different periods, so that mixed-up fields or items
// show. Item 7, for example, has ID 100007, index 1, rotation 5 and position (7.75, 0.25, 0.58).
std::vector<engine::RefPtr<RoomDecorationItem>> placedItems(int count)
{
    std::vector<engine::RefPtr<RoomDecorationItem>> items;
    for (int i = 0; i < count; ++i) {
        engine::RefPtr<RoomDecorationItem> item(new RoomDecorationItem());
        item->release(); // the RefPtr keeps the only reference
        item->setId(100000 + i);
        item->setItemIndex(i % 3);
        item->setRotation(DecorationRotation(2 + i % 4));
        // The heights are chosen for their rounding: 0.29 as a float lies slightly below 0.29, so
        // multiplying by 100 in double and truncating would give 28 instead of 29.
        item->setPosition({float(i % 20) + 0.75f, float(i % 7) + 0.25f, float((i % 5) * 29 / 100.0)});
        items.push_back(item);
    }
    return items;
}

TEST_F(SocketProxyTest, UpdateRoomSendsOneFurnitureItemPerPlacedDecoration)
{
    ASSERT_TRUE(proxy.updateRoom(5, {}));
    EXPECT_EQ(_host.sent.back().command, 203);
    // An empty room is still sent. After the user ID come 19, the head of a list at tag 1, and 0C
    // for its length of zero, four body bytes in all: 24 + 4 = 0x1C.
    EXPECT_EQ(hex(lastFrame()), "00 00 00 1C 00 00 5B A0 00 00 30 39 00 00 00 CB "
                                "01 02 03 04 05 06 07 08 00 05 19 0C");

    const auto items = placedItems(40);
    ASSERT_TRUE(proxy.updateRoom(6, items));
    const auto request = lastRequest<C2S_UpdateRoom>();
    EXPECT_EQ(request.uid, 6);
    // Must stop the test on a mismatch, since the loop below indexes 40 entries.
    ASSERT_EQ(request.items.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const auto& item = request.items[i];
        EXPECT_EQ(item.itemId, 100000 + i);
        EXPECT_EQ(item.index, i % 3);
        EXPECT_EQ(item.rotation, 2 + i % 4);
        // The fractions .75 and .25 are dropped: 3.75 goes out as 3, where rounding would give 4.
        EXPECT_EQ(item.x, i % 20); // truncated
        EXPECT_EQ(item.y, i % 7);
        // The hundredths the room was loaded with come back unchanged.
        EXPECT_EQ(item.z100, (i % 5) * 29);
        EXPECT_EQ(item.reserved6, 0);
        EXPECT_EQ(item.reserved7, 0);
    }
}

TEST_F(SocketProxyTest, UpdateRoomRefusesARoomTooLargeForOneFrame)
{
    // The room is refused as a whole: the host receives nothing, not even a shortened list, and
    // the log names the command.
    EXPECT_FALSE(proxy.updateRoom(6, placedItems(400)));
    EXPECT_TRUE(_host.sent.empty());
    EXPECT_NE(_log.find("request 203 not sent"), std::string::npos) << _log;
}

TEST_F(SocketProxyTest, LoadRoomKeepsTheRoomUserId)
{
    ASSERT_TRUE(proxy.loadRoom(777));
    EXPECT_EQ(proxy.getRoomUserId(), 777);
    // This ID needs more than 32 bits, so keeping it in a narrower type would change it.
    ASSERT_TRUE(proxy.loadRoom(0x0102030405060708LL));
    EXPECT_EQ(proxy.getRoomUserId(), 0x0102030405060708LL);
}

TEST_F(SocketProxyTest, HeartBeatIsTheTextWithItsZeroByte)
{
    ASSERT_TRUE(proxy.heartBeat());
    ASSERT_EQ(_host.sent.size(), 1u);
    EXPECT_EQ(_host.sent[0].command, 0);
    // The heartbeat has no header: the frame is ten characters and the zero byte. The explicit
    // length of 11 is needed because a string built from the literal alone would end before the
    // zero.
    EXPECT_EQ(lastFrame(), std::string("heart beat\0", 11));
}

TEST_F(SocketProxyTest, NothingIsSentWithoutASendFunction)
{
    // Only the send callback is removed; the fake host stays installed, so its empty list shows
    // that nothing got past the proxy.
    proxy.registerCallback(nullptr);
    EXPECT_FALSE(proxy.loadRole(5));
    EXPECT_FALSE(proxy.heartBeat());
    EXPECT_FALSE(proxy.buyPresentItem(1));
    EXPECT_TRUE(_host.sent.empty());
    EXPECT_NE(_log.find("request 101 not sent"), std::string::npos) << _log;
    EXPECT_NE(_log.find("request 0 not sent"), std::string::npos) << _log;
}

TEST_F(SocketProxyTest, RequestsThatCannotBeSentWholeAreRefused)
{
    // Too big for the fixed 1024-byte buffer.
    EXPECT_FALSE(proxy.getUid(std::string(1100, 'a')));
    EXPECT_NE(_log.find("request 2 not sent: not enough buffer"), std::string::npos) << _log;
    // Fits the growing buffer but not the 5120-byte frame body.
    EXPECT_FALSE(proxy.addRoleBoard(1, "img", "name", 0, std::string(6000, 't'), ""));
    EXPECT_NE(_log.find("request 901 not sent"), std::string::npos) << _log;
    // Has to come before the successful send below, which adds a frame.
    EXPECT_TRUE(_host.sent.empty());
    // Just under the limit goes out whole.
    const std::string text(5120 - 21, 't');
    // The other 21 bytes are the user ID (2), the name (6), the image (5), the head and four-byte
    // length of the long text (5), the empty expression (2) and the zero gender (1). The body is
    // thus exactly 5120 bytes, the largest one accepted.
    ASSERT_TRUE(proxy.addRoleBoard(1, "img", "name", 0, text, ""));
    EXPECT_EQ(lastFrame().size(), 24u + 5120u);
    // One byte above the limit is refused. The temporary string lives until the end of the full
    // expression, so its data stays valid during the call.
    EXPECT_FALSE(proxy.handlerNexoInfo(std::string(5121, 'x').data(), 5121, 999));
    EXPECT_NE(_log.find("request 999 not sent: body above 5120 bytes"), std::string::npos) << _log;
}

TEST_F(SocketProxyTest, BuildBusibufClampsTheBody)
{
    const std::string body(6000, 'b');
    uint32_t length = static_cast<uint32_t>(body.size());
    // Here an oversized body is cut instead of refused, and length is updated in place from 6000
    // to the frame size.
    proxy.buildBusibuf(body.data(), length, 42, -2);
    EXPECT_EQ(length, 24u + 5120u);
    const std::string header(proxy.getFrame(), 24);
    // 0x1418 is 5144, the clamped body plus the header. 2A is command 42, and the last eight bytes
    // are -2 in two's complement.
    EXPECT_EQ(hex(header), "00 00 14 18 00 00 5B A0 00 00 30 39 00 00 00 2A FF FF FF FF FF FF FF FE");
}

TEST(RequestEncoder, GrowingBufferGrowsByItsStepUpToItsLimit)
{
    C2S_AddRoleBoard request;
    request.text = std::string(3000, 'x');
    std::vector<char> body;
    std::string failure;
    ASSERT_TRUE(encodeGrowingRequest(request, 1024, 1024, 8192, body, failure));
    // The result has the size of the encoding, 3013 bytes, not that of the buffer. Steps of 1024
    // reach it at 3072. Besides the text and its five-byte head there are two zero numbers of one
    // byte each and three empty strings of two.
    EXPECT_EQ(body.size(), 3000u + 5 + 1 + 2 + 2 + 2 + 1);
    C2S_AddRoleBoard back;
    uint32_t length = static_cast<uint32_t>(body.size());
    ASSERT_EQ(unpack(body.data(), length, back), 0);
    EXPECT_EQ(back.text, request.text);

    // With a limit of 2048 the same request no longer fits and the failure text names the limit.
    EXPECT_FALSE(encodeGrowingRequest(request, 1024, 1024, 2048, body, failure));
    EXPECT_EQ(failure, "body larger than 2048 bytes");
}

} // namespace
