// What the server keeps, behind one interface; SqliteStorage is the implementation in use.
#pragma once

#include "game/protocol/messages/KessaHouseRecords.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct Account {
    int64_t number = 0;       // the messenger account number
    std::string passwordHash; // crypto_pwhash string form, never the password
    std::string name;         // display name handed to the host at login
    int64_t uid = -1;         // game user ID, −1 until the first login to the game
};

struct Session {
    int64_t account = 0;
    int64_t expires = 0; // seconds since the epoch
};

struct User {
    int64_t uid = 0;
    int64_t account = 0;
    int64_t points = 0;
    int64_t signCount = 0;
    int64_t lastSignDay = -1;   // day number of the last check-in
    std::string noteText;       // the check-in note, "expression#pose#text"
    int64_t noteStamp = 0;
    int64_t boardReadMark = 0;  // highest note ID the owner has seen on the own board
    std::string roleUrl;        // web-page pictures: the latest uploads reported for the page
    std::string roomUrl;
    int64_t roleUrlTime = 0;    // when each was reported
    int64_t roomUrlTime = 0;
    bool pageHidden = false;    // the player's web page answers 404
};

struct Note {
    int64_t id = 0;
    int64_t board = 0;
    KessaHouse::LeaveWord word;
    int64_t gender = 0;
};

struct PaidPurchase {
    int32_t boxId = 0;
    int32_t value = 0;  // 1 won, 0 nothing
    int32_t itemId = 0; // the prize won
};

struct TaskDef {
    int32_t taskId = 0;
    bool timing = false; // offered as the timed task rather than in a room
};

class Storage {
public:
    virtual ~Storage() = default;

    // Runs work as one transaction: everything it wrote is kept when it returns, and nothing
    // when it throws (the exception goes on to the caller). Calls from several threads take
    // turns.
    virtual void transaction(const std::function<void()>& work) = 0;

    virtual std::optional<Account> findAccount(int64_t number) = 0;
    virtual void putAccount(const Account& account) = 0;
    virtual int64_t accountCount() = 0;
    // Creates the game user of an account with the starting points; returns its user ID.
    virtual int64_t createUser(int64_t account, int64_t points) = 0;

    virtual void putSession(const std::string& tokenHash, const Session& session) = 0;
    virtual std::optional<Session> findSession(const std::string& tokenHash) = 0;
    virtual void deleteSession(const std::string& tokenHash) = 0;

    virtual std::optional<User> findUser(int64_t uid) = 0;
    virtual void putUser(const User& user) = 0;
    // A user with a role other than the excluded ones, chosen at random; 0 when none.
    virtual int64_t randomUserWithRole(int64_t excluded, int64_t alsoExcluded) = 0;

    virtual std::optional<KessaHouse::Protocol_RoleInfo> findRole(int64_t uid) = 0;
    virtual void putRole(const KessaHouse::Protocol_RoleInfo& role) = 0;

    virtual std::vector<KessaHouse::Protocol_FurnitureItem> room(int64_t uid) = 0;
    virtual void putRoom(int64_t uid, const std::vector<KessaHouse::Protocol_FurnitureItem>& items) = 0;
    virtual std::vector<int32_t> rewards(int64_t uid) = 0;
    virtual void addReward(int64_t uid, int32_t itemId) = 0;
    // A paid purchase the client named (its purchase ID), with what the draw gave: a repeat of
    // the same ID is answered from here instead of charging again.
    virtual std::optional<PaidPurchase> paidPurchase(int64_t uid, int64_t purchaseId) = 0;
    virtual void putPaidPurchase(int64_t uid, int64_t purchaseId, const PaidPurchase& purchase) = 0;

    // Newest first.
    virtual std::vector<int64_t> friends(int64_t uid) = 0;
    virtual bool isFriend(int64_t uid, int64_t other) = 0;
    virtual void addFriend(int64_t uid, int64_t other, int64_t time) = 0;
    virtual bool deleteFriend(int64_t uid, int64_t other) = 0;

    virtual void addMessage(int64_t uid, const KessaHouse::Message& message) = 0;
    // Newest first, at most limit.
    virtual std::vector<KessaHouse::Message> messages(int64_t uid, int limit) = 0;
    virtual void markMessagesRead(int64_t uid) = 0;
    virtual int64_t unreadMessages(int64_t uid) = 0;
    virtual bool hasMessageSince(int64_t uid, int64_t fromUid, int type, int64_t since) = 0;

    virtual int64_t addNote(const Note& note) = 0;
    // Notes of a board with an ID below before (all when before ≤ 0), newest first.
    virtual std::vector<Note> notes(int64_t board, int64_t before, int limit) = 0;
    virtual int64_t noteCount(int64_t board) = 0;
    virtual int64_t noteCountAbove(int64_t board, int64_t id) = 0;
    virtual int64_t noteCountBelow(int64_t board, int64_t id) = 0;
    virtual int64_t newestNoteId(int64_t board) = 0;
    // Notes one writer put on one board at or after since.
    virtual int64_t noteCountByWriter(int64_t board, int64_t writer, int64_t since) = 0;

    virtual std::vector<TaskDef> tasks() = 0;
    virtual void putTask(const TaskDef& task) = 0;
    virtual int64_t taskDoneCount(int64_t uid, int64_t room, int32_t taskId, int64_t day) = 0;
    virtual void addTaskDone(int64_t uid, int64_t room, int32_t taskId, int64_t day) = 0;
    // Rooms in which the user did each task on that day.
    virtual std::map<int32_t, std::vector<int64_t>> taskRooms(int64_t uid, int64_t day) = 0;

    // Boxes with their prizes; every prize flag false.
    virtual std::vector<KessaHouse::stLotteryItem> lotteryBoxes() = 0;
    virtual void putLotteryBox(const KessaHouse::stLotteryItem& box) = 0;

    virtual void addPost(int64_t account, const std::string& text, const std::string& picture, int64_t time) = 0;
    virtual void addFeedback(int64_t account, const std::string& text1, const std::string& text2, int64_t time) = 0;
    virtual int64_t postCount() = 0;
    virtual int64_t feedbackCount() = 0;
};

} // namespace server
