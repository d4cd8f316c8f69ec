// Guestbook boards: pages of notes, writing a note on a board, counting new notes.
#include "server/GameCommands.h"

using namespace KessaHouse;

namespace server {

namespace {

constexpr int kPageNotes = 10;
constexpr size_t kMaxText = 1024;
constexpr size_t kMaxImage = 512;
constexpr size_t kMaxName = 64;

// A page holds the notes below cursorA (the newest first when cursorA is negative). The reply's
// cursorA is the ID of the page's oldest note while older ones remain, else −1; cursorB counts
// the notes handed out so far, −1 at the end as well.
S2C_LoadRoleBoard loadRoleBoard(GameContext& ctx, const C2S_LoadRoleBoard& request)
{
    const auto owner = ctx.storage().findUser(request.uid);
    if (!owner)
        throw Refusal{kResultNotFound, "no user " + std::to_string(request.uid)};
    const bool first = request.cursorA < 0;
    const int64_t before = first ? 0 : request.cursorA;
    auto notes = ctx.storage().notes(request.uid, before, kPageNotes);

    S2C_LoadRoleBoard reply;
    for (const auto& note : notes)
        reply.notes.push_back(note.word);
    fitNewest(reply, reply.notes);
    const size_t shown = reply.notes.size();
    const int64_t remaining = shown ? ctx.storage().noteCountBelow(request.uid, notes[shown - 1].id) : 0;
    const int64_t sent = (first || request.cursorB < 0 ? 0 : request.cursorB) + static_cast<int64_t>(shown);
    reply.cursorA = remaining > 0 ? static_cast<int32_t>(notes[shown - 1].id) : -1;
    reply.cursorB = remaining > 0 ? static_cast<int32_t>(sent) : -1;
    // The client keeps value5 beside the cursors, so it carries the board's total.
    reply.value4 = static_cast<int32_t>(remaining);
    reply.value5 = static_cast<int32_t>(ctx.storage().noteCount(request.uid));

    // The owner opening the own board has seen what is new on it.
    if (first && request.uid == ctx.session.uid) {
        User me = *owner;
        me.boardReadMark = ctx.storage().newestNoteId(request.uid);
        ctx.storage().putUser(me);
    }
    return reply;
}

// A writer fills no board with notes: a few a minute and a few dozen a day on each board.
void requireNoteAllowance(GameContext& ctx, int64_t board)
{
    const auto& config = ctx.config();
    const int64_t writer = ctx.session.uid;
    const auto over = [&](int limit, int64_t since) {
        return limit > 0 && ctx.storage().noteCountByWriter(board, writer, since) >= limit;
    };
    const char* hit = over(config.notesPerMinute, ctx.now - 59)   ? "notes-per-minute"
                      : over(config.notesPerDay, ctx.dayStart()) ? "notes-per-day"
                                                                  : nullptr;
    if (hit)
        throw Refusal{kResultTooOften, std::string("limit ") + hit + " reached by user " + std::to_string(writer) +
                                           " on board " + std::to_string(board)};
}

S2C_AddRoleBoard addRoleBoard(GameContext& ctx, const C2S_AddRoleBoard& request)
{
    ctx.requireUser();
    GameContext::requireLength(request.text, kMaxText, "note text");
    GameContext::requireLength(request.image, kMaxImage, "note picture");
    GameContext::requireLength(request.name, kMaxName, "writer name");
    GameContext::requireLength(request.expression, kMaxName, "expression");
    if (!ctx.storage().findUser(request.uid))
        throw Refusal{kResultNotFound, "no board of user " + std::to_string(request.uid)};
    requireNoteAllowance(ctx, request.uid);
    // The writer is the session's user; the name shown is that user's role name when there is one.
    const auto writer = ctx.storage().findRole(ctx.session.uid);
    Note note;
    note.board = request.uid;
    note.word.uid = ctx.session.uid;
    note.word.name = writer ? writer->nickname : request.name;
    note.word.time = ctx.now;
    note.word.image = request.image;
    note.word.text = request.text;
    note.gender = writer ? writer->gender : request.gender;
    // The card shows the writer's default picture by this mark: 0 boy, 1 girl.
    note.word.mark = static_cast<int8_t>(note.gender == 1 ? 1 : 0);
    note.word.param = 0;
    ctx.storage().addNote(note);

    if (request.uid != ctx.session.uid) {
        Message message;
        message.time = ctx.now;
        message.text = "在你的留言板上留言了";
        message.fromUid = ctx.session.uid;
        message.type = 2;
        message.headUrl = writer ? writer->extra : std::string();
        message.fromName = note.word.name;
        ctx.storage().addMessage(request.uid, message);
    }
    return {};
}

S2C_NewBoardNum newBoardNum(GameContext& ctx, const C2S_NewBoardNum& request)
{
    const auto owner = ctx.storage().findUser(request.uid);
    if (!owner)
        throw Refusal{kResultNotFound, "no user " + std::to_string(request.uid)};
    S2C_NewBoardNum reply;
    // Only the owner has a read mark; on another's board nothing is new to the asker.
    if (request.uid == ctx.session.uid)
        reply.count1 = static_cast<uint32_t>(ctx.storage().noteCountAbove(request.uid, owner->boardReadMark));
    reply.count2 = static_cast<uint32_t>(ctx.storage().noteCount(request.uid));
    return reply;
}

} // namespace

void registerBoardCommands(GameService& service)
{
    addCommand(service, &loadRoleBoard);
    addCommand(service, &addRoleBoard);
    addCommand(service, &newBoardNum);
}

} // namespace server
