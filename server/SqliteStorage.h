// The storage in one SQLite file: WAL journal, foreign keys, prepared statements only; the
// schema is created and migrated on open.
#pragma once

#include "server/Database.h"
#include "server/PictureAddress.h"
#include "server/Storage.h"

#include <mutex>

namespace server {

// Implements Storage over one Database member, with one lock, one depth counter and one address
// base shared by the object's methods. The constructor opens and migrates, so an object that
// exists is ready for calls. Writes that belong together go into a function passed to transaction,
// which can call the other methods on this same object. Lookups that may find nothing return
// std::optional, so a missing row can't be mistaken for one full of zeros.
class SqliteStorage : public Storage {
public:
    // Raises StorageError when the file cannot be opened or migrated.
    explicit SqliteStorage(const std::string& path);

    // Picture addresses are stored relative to this base from now on.
    void setAddressBase(AddressBase base) { _base = std::move(base); }

    // Static, so it can be asked without a file; userVersion needs an opened storage.
    static int schemaVersion();
    int userVersion();

    // The function returns nothing, so results needed afterwards must leave it through captured
    // variables.
    void transaction(const std::function<void()>& work) override;

    std::optional<Account> findAccount(int64_t number) override;
    void putAccount(const Account& account) override;
    int64_t accountCount() override;
    int64_t createUser(int64_t account, int64_t points) override;

    // The session methods are keyed by the token's hash, so callers must hash the same way for
    // put, find and delete.
    void putSession(const std::string& tokenHash, const Session& session) override;
    std::optional<Session> findSession(const std::string& tokenHash) override;
    void deleteSession(const std::string& tokenHash) override;

    std::optional<User> findUser(int64_t uid) override;
    void putUser(const User& user) override;
    int64_t randomUserWithRole(int64_t excluded, int64_t alsoExcluded) override;

    std::optional<KessaHouse::Protocol_RoleInfo> findRole(int64_t uid) override;
    void putRole(const KessaHouse::Protocol_RoleInfo& role) override;

    std::vector<KessaHouse::Protocol_FurnitureItem> room(int64_t uid) override;
    void putRoom(int64_t uid, const std::vector<KessaHouse::Protocol_FurnitureItem>& items) override;
    std::vector<int32_t> rewards(int64_t uid) override;
    void addReward(int64_t uid, int32_t itemId) override;
    std::optional<PaidPurchase> paidPurchase(int64_t uid, int64_t purchaseId) override;
    void putPaidPurchase(int64_t uid, int64_t purchaseId, const PaidPurchase& purchase) override;

    std::vector<int64_t> friends(int64_t uid) override;
    bool isFriend(int64_t uid, int64_t other) override;
    void addFriend(int64_t uid, int64_t other, int64_t time) override;
    bool deleteFriend(int64_t uid, int64_t other) override;

    void addMessage(int64_t uid, const KessaHouse::Message& message) override;
    std::vector<KessaHouse::Message> messages(int64_t uid, int limit) override;
    void markMessagesRead(int64_t uid) override;
    int64_t unreadMessages(int64_t uid) override;
    bool hasMessageSince(int64_t uid, int64_t fromUid, int type, int64_t since) override;

    int64_t addNote(const Note& note) override;
    std::vector<Note> notes(int64_t board, int64_t before, int limit) override;
    int64_t noteCount(int64_t board) override;
    int64_t noteCountAbove(int64_t board, int64_t id) override;
    int64_t noteCountBelow(int64_t board, int64_t id) override;
    int64_t newestNoteId(int64_t board) override;
    int64_t noteCountByWriter(int64_t board, int64_t writer, int64_t since) override;

    std::vector<TaskDef> tasks() override;
    void putTask(const TaskDef& task) override;
    // The caller supplies the day here and in addTaskDone and taskRooms, so all three must be
    // given days counted the same way.
    int64_t taskDoneCount(int64_t uid, int64_t room, int32_t taskId, int64_t day) override;
    void addTaskDone(int64_t uid, int64_t room, int32_t taskId, int64_t day) override;
    std::map<int32_t, std::vector<int64_t>> taskRooms(int64_t uid, int64_t day) override;

    std::vector<KessaHouse::stLotteryItem> lotteryBoxes() override;
    void putLotteryBox(const KessaHouse::stLotteryItem& box) override;

    void addPost(int64_t account, const std::string& text, const std::string& picture, int64_t time) override;
    void addFeedback(int64_t account, const std::string& text1, const std::string& text2, int64_t time) override;
    int64_t postCount() override;
    int64_t feedbackCount() override;

private:
    void migrate();
    // Binds a single integer key, so a query needing two values, such as a board and a note id,
    // doesn't fit it.
    int64_t scalar(std::string_view sql, int64_t key);

    // Recursive, so a thread already holding it can lock it again, as when a transaction's
    // function calls back into the storage. A plain mutex would make that undefined behaviour.
    std::recursive_mutex _mutex;
    Database _db;
    int _depth = 0;
    // Default-constructed until setAddressBase moves one in. That setter takes no lock, so call it
    // before other threads use the storage.
    AddressBase _base;
};

} // namespace server
