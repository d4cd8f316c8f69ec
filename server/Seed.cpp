// The data a fresh database starts with.
#include "server/Seed.h"

#include "server/PictureAddress.h"
#include "server/Profiles.h"
#include "server/ServerLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

using namespace KessaHouse;

namespace server {

namespace {

// A row of the table that seedIfEmpty turns into an account and, when hasRole is set, a user, role
// and room. welcomeNewRole reads the same table later to find the demo players again by account
// number.
struct DemoPlayer {
    int64_t account;
    const char* name;
    int gender; // 0 male, 1 female
    bool hasRole;
    std::vector<int32_t> outfit; // clothing of the content's catalogue, of the player's gender
    // When null, demoRole uses the address from avatarUrl instead.
    const char* animatedAvatar = nullptr; // a served animated picture instead of the drawn avatar
};

// The last one has no role yet, so that role creation can be played. Each wears an outfit of
// its own; 小美's hair (210100004) is served as a download, so visiting her fetches it.
const DemoPlayer kPlayers[] = {
    {10001, "小美", 1, true, {210100004, 210200001, 210300002, 210500001}},
    {10002, "阿杰", 0, true, {220100001, 220200001, 220300001, 220500001, 220600001}, "avatar_boy.png"},
    {10003, "糖糖", 1, true, {210100001, 210400002, 210500002, 210800001}, "avatar_girl.png"},
    {10004, "大熊", 0, true, {220100003, 220200003, 220300002, 220500002, 230800001}},
    {10005, "米粒", 1, true, {230100003, 230200001, 210300003, 230500001, 210600001}},
    {10006, "新来的", 0, false, {}},
};

// Used in turn by note index, wrapping at the end, so texts can be added or removed freely as long
// as one remains.
const char* const kNoteTexts[] = {
    "你家也好漂亮，回访一个，么啊~", "我来回访啦，亲，给好评哦", "看到你的房子，我和我的小伙伴们都惊呆了！",
    "刚躺在你床上碎觉了，好舒服~~~", "留下我的小脚印喽", "不小心在你家被绊倒了，55555~~~",
};

// The newest note on the first player's board carries an animated photo.
const char* const kAnimatedNotePhoto = "note_heart.png";

// The animated pictures are GIF files under ".png" names, since note cards fetch only those.
std::string animatedPicture(const ServerConfig& config, const char* name)
{
    // Joined without separators, so the slashes have to come from the parts themselves.
    return config.baseUrl + kAnimatedPicturePath + name;
}

const char* const kWelcomeNote = "欢迎搬来！有空来我家坐坐，我们已经是好友啦~";

// A row for one lottery box; seedIfEmpty copies it into the stored record and turns the picture
// number into a thumbnail address.
struct DemoBox {
    int32_t id;
    int32_t price;
    const char* name;
    const char* desc;
    int32_t picture; // a served thumbnail
    std::vector<int32_t> prizes;
};

// Prizes are the decorations and the clothing that carry the reward bit.
const DemoBox kBoxes[] = {
    {1, 100, "幸运礼盒", "有机会获得彩虹地毯或星空画", 100600004, {100600006, 100710004}},
    {2, 300, "豪华礼盒", "有机会获得水晶吊灯台或金色宝座", 100300003, {100300005, 100220009}},
    {3, 500, "梦幻礼盒", "珍藏家具和星星卫衣，等你来抽", 100900001, {100220009, 100300005, 100600006, 100710004, 230200003}},
};

// Only builds the record; the caller stores it. The uid must already exist, because it is written
// into the role. As in createRole, uin carries the account number.
Protocol_RoleInfo demoRole(const ServerConfig& config, int64_t uid, const DemoPlayer& player)
{
    Protocol_RoleInfo role;
    role.uid = uid;
    role.gender = static_cast<int8_t>(player.gender);
    role.nickname = player.name;
    setDefaultFace(role);
    for (int32_t id : player.outfit) {
        Protocol_FineryItem item;
        item.itemId = id;
        role.finery.push_back(item);
    }
    role.extra = player.animatedAvatar ? animatedPicture(config, player.animatedAvatar)
                                       : avatarUrl(config, player.account, 100);
    role.uin = static_cast<uint32_t>(player.account);
    return role;
}

} // namespace

// Fills a database that has no accounts and returns the accounts made, with their plain passwords,
// for writeDemoAccounts. An empty result means that nothing was seeded. The emptiness test runs
// inside the same transaction as the inserts, so both belong to one unit of work.
std::vector<DemoAccount> seedIfEmpty(Storage& storage, AccountService& accounts, const ContentLibrary& content,
                                     const ServerConfig& config, int64_t now)
{
    std::vector<DemoAccount> demo;
    storage.transaction([&] {
        if (storage.accountCount() > 0)
            return;
        std::vector<int64_t> uids;
        for (const auto& player : kPlayers) {
            // Evaluated per player: a configured password is shared by all demo accounts,
            // otherwise each gets a random one of its own.
            const std::string password =
                config.demoPassword.empty() ? AccountService::randomPassword() : config.demoPassword;
            accounts.putAccount(player.account, password, player.name);
            demo.push_back({player.account, password, player.name, player.hasRole});
            // The account is listed for the caller but gets no user, so it stays out of uids and
            // thus out of the rooms, friendships and notes below.
            if (!player.hasRole)
                continue;
            // Dereferenced directly because putAccount has just stored this number. The record is
            // read back so that only its uid changes when it is put again.
            Account account = *storage.findAccount(player.account);
            account.uid = storage.createUser(player.account, config.startPoints);
            storage.putAccount(account);
            storage.putRole(demoRole(config, account.uid, player));
            // The first player lives in the starter room, the others in the suits in turn.
            const size_t n = uids.size();
            const auto& suits = content.suits();
            // n counts the players already housed: 0 gets the starter room, 1 the first suit, and
            // with three suits 4 gets the first again. The empty test comes first because it also
            // prevents a modulo by zero.
            storage.putRoom(account.uid, n == 0 || suits.empty() ? content.starterRoom() : suits[(n - 1) % suits.size()]);
            uids.push_back(account.uid);
        }
        // Everyone with a role is everyone else's friend.
        for (int64_t a : uids)
            for (int64_t b : uids)
                if (a != b)
                    storage.addFriend(a, b, now - (b * 60));
        // The first player's board has a few pages of notes, the others one each; each note and
        // one visit show in the messages.
        for (size_t i = 0; i < uids.size(); ++i) {
            const int64_t owner = uids[i];
            // Upper limits, since turns that fall on the owner are skipped. With the five players
            // that have roles, the first board gets 20 notes: k = 4, 9, 14 and 19 land on the
            // owner.
            const int count = i == 0 ? 24 : 1;
            for (int k = 0; k < count; ++k) {
                // Starts with the player after the owner and goes round the list.
                const int64_t writer = uids[(i + 1 + static_cast<size_t>(k)) % uids.size()];
                if (writer == owner)
                    continue;
                const auto role = storage.findRole(writer);
                Note note;
                note.board = owner;
                note.word.uid = writer;
                note.word.name = role->nickname;
                // Index 0 is the oldest: on the first board the times run from 24 hours ago to 1
                // hour ago, so notes are added in the order of their times.
                note.word.time = now - (count - k) * 3600;
                note.word.text = kNoteTexts[static_cast<size_t>(k) % std::size(kNoteTexts)];
                note.gender = role->gender;
                note.word.mark = static_cast<int8_t>(role->gender == 1 ? 1 : 0);
                // The last index must not fall on the owner, or the photo would be skipped with
                // its note. With five players k = 23 gives position 24 % 5 = 4, which is another
                // player.
                if (i == 0 && k == count - 1)
                    note.word.image = animatedPicture(config, kAnimatedNotePhoto);
                storage.addNote(note);
            }
            const int64_t visitor = uids[(i + 1) % uids.size()];
            // True only when a single player has a role; nobody visits their own room.
            if (visitor == owner)
                continue;
            const auto role = storage.findRole(visitor);
            // Oldest first, as they would have come in.
            for (int type : {2, 1}) {
                Message message;
                // Type 2 (a note left) lies 1200 seconds back and type 1 (a visit) 600, which is
                // why the loop takes 2 before 1. Type 1 is also the value noteVisit writes and
                // searches for, so the numbers must stay in step.
                message.time = now - 600 * type;
                message.text = type == 1 ? "来参观了你的小屋" : "在你的留言板上留言了";
                message.fromUid = visitor;
                message.type = static_cast<uint16_t>(type);
                message.headUrl = role->extra;
                message.fromName = role->nickname;
                storage.addMessage(owner, message);
            }
        }
        for (const auto& b : kBoxes) {
            stLotteryItem box;
            box.boxId = b.id;
            box.price = b.price;
            box.name = b.name;
            box.desc = b.desc;
            // The picture number becomes the file name: 100600004 gives
            // "/content/thumbs/100600004.png" after the base address.
            box.imageUrl = config.baseUrl + "/content/thumbs/" + std::to_string(b.picture) + ".png";
            for (int32_t id : b.prizes) {
                stLotteryPrize prize;
                prize.itemId = id;
                box.prizes.push_back(prize);
            }
            storage.putLotteryBox(box);
        }
    });
    // Logged after the transaction call has returned, and only when this run created accounts.
    if (!demo.empty())
        logLine("seed: " + std::to_string(demo.size()) + " demo accounts, rooms, friends, notes, tasks, gift boxes");
    return demo;
}

// Gives a new role its first friends, a note and a message. The role should already be stored;
// createRole calls this after putRole and putRoom.
void welcomeNewRole(Storage& storage, int64_t uid, int64_t now)
{
    std::vector<int64_t> demo;
    // Looks the demo players up by account number, so a database without them yields an empty list
    // and the function does nothing. Skipping uid itself keeps a role from becoming its own
    // friend.
    for (const auto& player : kPlayers)
        if (player.hasRole)
            if (const auto account = storage.findAccount(player.account); account && account->uid > 0 && account->uid != uid)
                demo.push_back(account->uid);
    if (demo.empty())
        return;
    // Friendship is stored per direction, so both rows are needed for each side to see the other.
    for (int64_t other : demo) {
        storage.addFriend(uid, other, now);
        storage.addFriend(other, uid, now);
    }
    // The first demo player found in table order writes the welcome; the list is known not to be
    // empty here.
    const int64_t host = demo.front();
    const auto role = storage.findRole(host);
    // The friendships made above remain; only the note and its message are left out.
    if (!role)
        return;
    Note note;
    note.board = uid;
    note.word.uid = host;
    note.word.name = role->nickname;
    note.word.time = now;
    note.word.text = kWelcomeNote;
    note.word.mark = static_cast<int8_t>(role->gender == 1 ? 1 : 0);
    note.gender = role->gender;
    storage.addNote(note);
    // A note does not announce itself, so the message is stored separately, with the same type and
    // text that seeding uses for notes.
    Message message;
    message.time = now;
    message.text = "在你的留言板上留言了";
    message.fromUid = host;
    message.type = 2;
    message.headUrl = role->extra;
    message.fromName = role->nickname;
    storage.addMessage(uid, message);
}

void writeDemoAccounts(const std::string& path, const std::vector<DemoAccount>& accounts)
{
    // The file holds plain passwords, so only its owner may read it. The mode given to open
    // applies only when the file is created; the fchmod below sets it on a file that already
    // existed. An earlier list is truncated, not extended.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path);
    ::fchmod(fd, 0600);
    std::string text = "# account password name (role)\n";
    for (const auto& a : accounts)
        text += std::to_string(a.number) + " " + a.password + " " + a.name + (a.hasRole ? "" : " (no role yet)") + "\n";
    // A short write counts as failure too. The result is kept so that the descriptor is closed
    // before the exception is thrown.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}

} // namespace server
