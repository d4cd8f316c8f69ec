// The guestbook board against the development server: the seeded notes page by page, one
// request at a time, none after the last page; the cards; taps on them.
#include "tests/game/scenes/SocialServerFixture.h"

#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/scenes/NoteCell.h"
#include "game/scenes/NoteScene.h"

namespace {

using NoteBoardTest = lumicot::test::SocialServerTest;

TEST_F(NoteBoardTest, PagesLoadOneAtATimeUntilTheLastAndCardsShowTheNotes)
{
    engine::RefPtr<NoteScene> board = NoteScene::create(NoteScene::kOwnBoard);
    ASSERT_TRUE(board);
    std::vector<int64_t> clicked;
    board->cellPhotoClickCallback([&](NoteScene* from, int64_t uid) {
        EXPECT_EQ(from, board.get());
        clicked.push_back(uid);
    });
    scene->addChild(board.get());
    auto& answers = replies[EVENT_LOAD_ROLE_BOARD];
    ASSERT_TRUE(runUntil([&] { return !answers.empty() && !board->getIndicator()->isAnimating(); }));
    ASSERT_EQ(answers[0].result, 0);
    ASSERT_FALSE(board->getShownItems().empty()) << "the first player's board is seeded with notes";
    EXPECT_TRUE(board->showsNotes());
    const int total = RoleBoardManager::getInstance()->getTotal();
    EXPECT_EQ(board->getTotalLabel()->getString(), "共" + std::to_string(total) + "条留言");
    lumicot::test::stepFrames(3);
    shot("board.png");

    // Scroll to the end again and again: each time the last card is built, one next page.
    for (int guard = 0; guard < 20 && RoleBoardManager::getInstance()->getCursorA() >= 0; ++guard) {
        const size_t before = answers.size();
        const float width = NoteScene::kCardWidth * static_cast<float>(board->getShownItems().size());
        board->getTableView()->setContentOffset({-(width - 900.0f), 0.0f});
        lumicot::test::stepFrames(1);
        if (board->getIndicator()->isAnimating()) {
            board->appendData(); // a second call while one runs sends nothing
            ASSERT_TRUE(runUntil([&] { return answers.size() > before && !board->getIndicator()->isAnimating(); }));
            EXPECT_EQ(answers.size(), before + 1) << "exactly one request per page";
        }
    }
    EXPECT_LT(RoleBoardManager::getInstance()->getCursorA(), 0) << "every page read";
    // Pages may also follow each other by themselves while the strip's last card is in view;
    // a page asked for twice would show its notes twice.
    EXPECT_GT(answers.size(), 1u) << "the seeded board has more than one page";
    EXPECT_EQ(static_cast<int>(board->getShownItems().size()), total) << "every note once";

    // Past the last page nothing more is asked.
    const size_t done = answers.size();
    board->appendData();
    EXPECT_FALSE(board->getIndicator()->isAnimating());
    lumicot::test::stepFrames(2);
    EXPECT_EQ(answers.size(), done);

    const RoleBoardItem* first = board->getShownItems().front().get();
    auto* card = dynamic_cast<NoteCell*>(board->tableCellAtIndex(board->getTableView(), 0));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->getInputText()->getString(), first->text);
    card->setIdx(0);
    board->tableCellTouched(board->getTableView(), card);
    EXPECT_EQ(clicked, (std::vector<int64_t>{first->uid}));
}

TEST_F(NoteBoardTest, AnAuthorOfIdZeroGivesTheFailureToastAndLeavingClearsTheBoard)
{
    engine::RefPtr<NoteScene> board = NoteScene::create(NoteScene::kFriendBoard);
    ASSERT_TRUE(board);
    FriendManager::getInstance()->setRoomOwnerID(3);
    std::vector<int64_t> clicked;
    board->cellPhotoClickCallback([&](NoteScene*, int64_t uid) { clicked.push_back(uid); });
    scene->addChild(board.get());
    ASSERT_TRUE(runUntil([&] { return !replies[EVENT_LOAD_ROLE_BOARD].empty() && !board->getIndicator()->isAnimating(); }));
    ASSERT_FALSE(board->getShownItems().empty());
    board->getShownItems().front()->uid = 0;
    auto* card = board->tableCellAtIndex(board->getTableView(), 0);
    card->setIdx(0);
    board->tableCellTouched(board->getTableView(), card);
    EXPECT_TRUE(clicked.empty());
    ASSERT_TRUE(Toast::current());
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "访问失败，id(0)");

    board->removeFromParent();
    EXPECT_EQ(RoleBoardManager::getInstance()->getRoleBoardSize(), 0u);
}

} // namespace
