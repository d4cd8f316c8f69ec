// The decoration editor on the shipped content and the starter room, touched through the
// director: catalogue pages and tabs, card taps, placing and finishing, saving and leaving.
#include "tests/game/editors/DecoSceneFixture.h"

namespace {

using namespace decotest;

TEST_F(DecoSceneTest, RecommendedListComesInRecommendationOrderAndPageLabelsCountPages)
{
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    const DecoScene::MaterialList recommended = editor->decoItemsWithCategory(11);
    ASSERT_GE(recommended.size(), 4u);
    EXPECT_EQ(recommended[0]->getId(), 100220001);
    EXPECT_EQ(recommended[1]->getId(), 100400001);
    EXPECT_EQ(recommended[2]->getId(), kBed);
    // The comparison is strict, so two entries with the same recommendation value would fail here.
    for (std::size_t i = 1; i < recommended.size(); ++i)
        EXPECT_LT(recommended[i - 1]->getRecommendation(), recommended[i]->getRecommendation());
    // Category 20 is a parent: asking for it yields the entries of its sub-categories, which name
    // 20 as their parent and not as their own category.
    for (const auto& m : editor->decoItemsWithCategory(20)) EXPECT_EQ(m->getCategory().getParentId(), 20);
    EXPECT_EQ(editor->decoItemsWithCategory(10).size(), 4u) << "four packaged suits";

    struct Row {
        int count;
        bool suits;
        const char* label;
    };
    // Ordinary cards come eight to a page (four columns, two rows) and suits two to a page. So 8
    // cards fill one page, 9 need two and 17 need three, while 3 suits need two. An empty list
    // still counts as one page and reads 1/1.
    const Row rows[] = {{0, false, "1/1"}, {8, false, "1/1"}, {9, false, "1/2"}, {17, false, "1/3"},
                        {3, true, "1/2"},  {2, true, "1/1"}};
    const auto suits = editor->decoItemsWithCategory(10);
    for (const Row& row : rows) {
        DecoScene::MaterialList list;
        // Only the number and kind of cards matter for the layout, so one entry is repeated, and
        // the suits are reused in turn when a row asks for more than there are.
        for (int i = 0; i < row.count; ++i) list.push_back(row.suits ? suits[i % suits.size()] : recommended[0]);
        editor->reloadData(list);
        EXPECT_EQ(editor->getPageLabel()->getString(), row.label) << row.count << (row.suits ? " suits" : "");
        const engine::Size page = editor->contentSizeOfPageView(0);
        const engine::Size card = editor->getCardSize();
        const int columns = row.suits ? 2 : 4, rows = row.suits ? 1 : 2;
        EXPECT_EQ(card.width, row.suits ? 300 : 142);
        // The width left over by the cards is shared among one more gap than there are columns,
        // rounded down. On a page 600 wide, four cards of 142 take 568, and the remaining 32 split
        // into five gaps gives 6. The row gap works the same way after a further 30 is taken off
        // the height.
        EXPECT_EQ(editor->getColumnGap(), std::floor((page.width - columns * card.width) / (columns + 1)));
        EXPECT_EQ(editor->getRowGap(), std::floor((page.height - rows * card.height - 30) / (rows + 1)));
        // A negative gap would mean that the cards do not fit on the page and overlap.
        EXPECT_GE(editor->getColumnGap(), 0);
        EXPECT_GE(editor->getRowGap(), 0);
    }
}

TEST_F(DecoSceneTest, FirstEntryOpensOnTheRememberedCategory)
{
    struct Row {
        int remembered;
        int selected;    // the tab shown selected
        bool subRow;     // the sub-category row with its return button
        int opened;      // the category remembered afterwards
    };
    // 22 is a sub-category, so its row opens with the return button. 11 and 60 are found in the
    // top row. 999 matches no category: the editor falls back to 11 and also overwrites the
    // remembered value, so the unknown number does not come back at the next entry.
    const Row rows[] = {{11, 11, false, 11}, {22, 22, true, 22}, {60, 60, false, 60}, {999, 11, false, 11}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.remembered);
        CharacterManager::getInstance()->setDecorationEditorCategory(row.remembered);
        DecoScene* editor = open();
        ASSERT_NE(editor, nullptr);
        auto* tab = dynamic_cast<CateButton*>(editor->categoryTab(row.selected));
        ASSERT_NE(tab, nullptr);
        EXPECT_TRUE(tab->isSelected());
        // The row may hold children that are not tabs; the cast skips those. Among the tabs, the
        // expected one must be the only one selected.
        for (engine::Node* child : editor->getCategoryRow()->getInnerContainer()->getChildren())
            if (auto* other = dynamic_cast<CateButton*>(child); other && other != tab) {
                EXPECT_FALSE(other->isSelected());
            }
        // The return button may be missing or merely hidden; both count as having no sub-category
        // row.
        EXPECT_EQ(editor->getCategoryReturnButton() != nullptr && editor->getCategoryReturnButton()->isVisible(),
                  row.subRow);
        EXPECT_EQ(CharacterManager::getInstance()->getDecorationEditorCategory(), row.opened);
        EXPECT_FALSE(editor->getCards().empty());
        // The editor is opened once per row within one test, so the director and the room are set
        // back before the next row remembers another category.
        lumicot::test::resetDirector();
        DecorationManager::getInstance()->loadVisitRoom();
    }
}

TEST_F(DecoSceneTest, TabTapsChangeRowsAndCards)
{
    DecoScene* editor = open(true);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->getWidget(DecoScene::kInventoryTag)->isVisible());
    EXPECT_EQ(editor->getSelectedSprite(), nullptr) << "opened with the inventory: no automatic selection";

    tapNode(editor->categoryTab(20)); // level 1 with sub-categories
    // Tapping a parent category replaces the whole row: the first sub-category, 21, is selected
    // and remembered in place of 20, and the tab for 20 is gone.
    ASSERT_NE(editor->categoryTab(21), nullptr);
    EXPECT_TRUE(dynamic_cast<CateButton*>(editor->categoryTab(21))->isSelected());
    EXPECT_EQ(editor->categoryTab(20), nullptr);
    EXPECT_EQ(CharacterManager::getInstance()->getDecorationEditorCategory(), 21);
    EXPECT_TRUE(editor->getCategoryReturnButton()->isVisible());

    tapNode(editor->categoryTab(23)); // level 2
    EXPECT_EQ(CharacterManager::getInstance()->getDecorationEditorCategory(), 23);
    for (const auto& m : editor->getCards()) EXPECT_EQ(m->getCategory().getId(), 23);

    // Its upper-left corner lies under the panel's close button: tapped low and right.
    engine::ui::Button* back = editor->getCategoryReturnButton();
    tap(back->convertToWorldSpace({back->getContentSize().width * 0.75f, back->getContentSize().height * 0.25f}));
    stepFrames(2);
    // The return button leads to 11, not to the parent of the sub-category that was open. Coming
    // from 23, the remembered category becomes 11 and not 20.
    EXPECT_EQ(CharacterManager::getInstance()->getDecorationEditorCategory(), 11);
    EXPECT_NE(editor->categoryTab(10), nullptr);
    EXPECT_FALSE(editor->getCategoryReturnButton()->isVisible());

    tapNode(editor->categoryTab(30)); // level 1 without sub-categories
    EXPECT_EQ(CharacterManager::getInstance()->getDecorationEditorCategory(), 30);
    EXPECT_NE(editor->categoryTab(11), nullptr) << "the top row stays";
}

TEST_F(DecoSceneTest, CardTaps)
{
    DecoScene* editor = open(true);
    ASSERT_NE(editor, nullptr);
    DecorationManager* manager = DecorationManager::getInstance();
    const std::size_t before = manager->getRoomItems().size();

    // An empty slot does nothing.
    editor->reloadData(materials({kStool}));
    stepFrames(1);
    // The list holds a single entry, so the button at index 1 exists without a card behind it.
    tapNode(editor->cardButton(1));
    EXPECT_EQ(manager->getRoomItems().size(), before);
    EXPECT_EQ(dialogOf(editor), nullptr);

    // An entry above the game's version asks first and adds nothing.
    editor->reloadData(materials({kGamingDesk}));
    stepFrames(1);
    tapNode(editor->cardButton(0));
    DialogLayer* dialog = dialogOf(editor);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getContentLabel()->getString(), DecoScene::kTextVersionTooOld);
    ASSERT_NE(dialog->getDoneButton(), nullptr);
    ASSERT_NE(dialog->getCancelButton(), nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), DecoScene::kTopZOrder);
    // Declining closes the dialog and leaves the item count as it was before the card was tapped.
    tapNode(dialog->getCancelButton());
    EXPECT_EQ(dialogOf(editor), nullptr);
    EXPECT_EQ(manager->getRoomItems().size(), before);

    // A packaged entry goes to the middle of the room, selected, and the panel closes.
    editor->reloadData(materials({kStool}));
    stepFrames(1);
    tapNode(editor->cardButton(0));
    // The starter room has no stool, so a count of 1 is the one just added.
    EXPECT_EQ(countOf(kStool), 1);
    ASSERT_NE(editor->getSelectedSprite(), nullptr);
    EXPECT_EQ(editor->getSelectedSprite()->getDecorationId(), kStool);
    EXPECT_FALSE(editor->getWidget(DecoScene::kInventoryTag)->isVisible());
    EXPECT_TRUE(editor->getCircleMenu()->isVisible());

    // An entry with no package address cannot start a download: the toast, and no busy layer
    // left swallowing touches.
    engine::RefPtr<MaterialBase> nowhere(MaterialBase::create());
    // This entry is built by hand. Marking it as not internal sends the tap down the download
    // path, and since no address was set, that download fails at once.
    nowhere->setId(100299999);
    nowhere->setInternal(false);
    editor->reloadData({nowhere});
    // The previous card tap closed the panel, so it has to be opened again before a card can be
    // touched.
    editor->openInventoryButtonClicked(nullptr, engine::ui::Widget::TouchEventType::ENDED);
    stepFrames(1);
    tapNode(editor->cardButton(0));
    EXPECT_EQ(toastText(), DecoScene::kTextDownloadFailed);
    // The failure must also end the busy state; if it stayed, the editor would accept no further
    // touches.
    EXPECT_FALSE(editor->isBusy());
}

TEST_F(DecoSceneTest, ANewItemDroppedOnAnOccupiedPlaceIsRemovedWhenTheRoomIsTapped)
{
    DecoScene* editor = open(true);
    ASSERT_NE(editor, nullptr);
    auto* stool = dynamic_cast<DecorationItem*>(ResTable::getInstance()->getDecorationMaterialById(kStool));
    // A first stool is recorded in the middle of the screen; the second lands on it.
    ASSERT_TRUE(editor->addDecorationItemToRoom(stool));
    stepFrames(2);
    // Ends the selection of the first stool. Its place is valid, so it stays and now blocks the
    // middle of the screen for the second one.
    editor->scrollLayerClicked({}, {});
    ASSERT_EQ(countOf(kStool), 1);
    ASSERT_TRUE(editor->addDecorationItemToRoom(stool));
    stepFrames(2);
    // The second stool already counts as room content while it is still selected on its blocked
    // place. The tap below must therefore take it out again, from 2 back to 1.
    ASSERT_EQ(countOf(kStool), 2);
    DecorationSprite* sprite = editor->getSelectedSprite();
    ASSERT_NE(sprite, nullptr);
    // The new stool has no valid place at all.
    ASSERT_FALSE(editor->getIsometricScene()->isValidForSprite(sprite, sprite->getTouchStartTileRect()));
    // The panel would catch the tap, so it is closed first and the touch reaches the room.
    editor->closeInventoryButtonClicked(nullptr, engine::ui::Widget::TouchEventType::ENDED);
    tap(point("tile", {"16", "18"}));
    stepFrames(2);
    EXPECT_EQ(countOf(kStool), 1);
    // The item must vanish from the room content and its sprite from the scene; checking one of
    // the two would not notice a leftover in the other.
    EXPECT_EQ(editor->getIsometricScene()->getObjectsChildrenByID(kStool).size(), 1u);
    EXPECT_EQ(editor->getSelectedSprite(), nullptr);
    EXPECT_FALSE(editor->getCircleMenu()->isVisible());
    EXPECT_TRUE(consistent(editor));
    EXPECT_EQ(editor->getIsometricScene()->getRoomItems().size(), DecorationManager::getInstance()->getRoomItems().size())
        << "the room scene's list follows the content";
}

TEST_F(DecoSceneTest, DeletingTheTableBringsTheVaseDownAndKeepsIt)
{
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    editor->scrollLayerClicked({}, {});
    // Index 0 picks the first coffee table in the room.
    const engine::Vec2 table = point("item", {std::to_string(kCoffeeTable), "0"});
    lumicot::test::touchBegin(table);
    stepFrames(1);
    lumicot::test::touchEnd(table);
    stepFrames(2);
    ASSERT_NE(editor->getSelectedSprite(), nullptr);
    ASSERT_EQ(editor->getSelectedSprite()->getDecorationId(), kCoffeeTable);
    tapNode(editor->getCircleMenu()->getButton(CircleMenuButtonDelete));
    EXPECT_EQ(countOf(kCoffeeTable), 0);
    ASSERT_EQ(countOf(kVase), 1);
    // Called before the positions are read, because the checks look at the room items and not at
    // the sprites. The vase stood on the table; now its height must be 0, with the tile 11, 15
    // under it.
    editor->getIsometricScene()->updateToModel();
    EXPECT_EQ(itemOf(kVase)->getPosition().z, 0);
    EXPECT_EQ(itemOf(kVase)->getPosition().x, 11);
    EXPECT_EQ(itemOf(kVase)->getPosition().y, 15);
    EXPECT_TRUE(consistent(editor));
}

TEST_F(DecoSceneTest, ADecorationLeftOnABlockedPlaceIsBackAtItsStartWhenACardIsTapped)
{
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    editor->scrollLayerClicked({}, {});
    // The lamp dragged onto the bed, the panel opened over it by hand (the room stays touchable).
    editor->showFloorGrid();
    RoomDecorationItem::Position start;
    // The helper reports through fatal assertions, which leave only the helper itself. This
    // wrapper stops the test too, so that start is not used unfilled.
    ASSERT_NO_FATAL_FAILURE(dragLampOntoBed(editor, start));
    editor->getWidget(DecoScene::kInventoryTag)->setVisible(true);
    editor->reloadData(materials({kStool}));
    stepFrames(1);
    // Adding from a card first ends the selection in progress. The lamp lies on the bed, where it
    // may not stay, so it goes back to the place it had before the drag.
    tapNode(editor->cardButton(0));
    EXPECT_EQ(itemOf(kFloorLamp)->getPosition().x, start.x);
    EXPECT_EQ(itemOf(kFloorLamp)->getPosition().y, start.y);
    editor->scrollLayerClicked({}, {}); // the new stool's selection ends too
    EXPECT_TRUE(consistent(editor));
}

// The save tests play the server themselves: a button tap puts a command into the list of sent
// commands, and answer then delivers the outcome the test wants. Nothing arrives between the two,
// so the pending state can be checked in between.
class DecoSceneSavingTest : public DecoSceneTest {
protected:
    // Gives an editor with one unsaved change, a stool that is placed and no longer selected. It
    // returns null when the editor did not open, which callers must check before using it.
    DecoScene* editedEditor()
    {
        DecoScene* editor = open(true);
        if (!editor) return nullptr;
        auto* stool = dynamic_cast<DecorationItem*>(ResTable::getInstance()->getDecorationMaterialById(kStool));
        editor->addDecorationItemToRoom(stool);
        stepFrames(2);
        editor->scrollLayerClicked({}, {});
        // Cleared last, so that the commands found later come from the save under test and not
        // from opening the editor.
        roomtest::sentCommands().clear();
        return editor;
    }
    // Chooses between three kinds of answer. A result of 0 is a success and ignores the code.
    // Otherwise a non-zero code goes through the dispatcher as an error number, so answer(-1, 513)
    // delivers 513 and the -1 is not passed on. With code 0 the update event itself carries the
    // failing result, as in answer(-1, 0). The frames afterwards let the editor show its reaction.
    static void answer(int result, int code)
    {
        if (result == 0) {
            ResponseDispatcher::notify(EVENT_ROOM_UPDATE, ResponseInfo{0, 0, 0});
        } else if (code != 0) {
            ResponseDispatcher::getInstance()->dispatchWithNum(kUpdateRoomCommand, code);
        } else {
            ResponseDispatcher::notify(EVENT_ROOM_UPDATE, ResponseInfo{result, 0, 0});
        }
        stepFrames(2);
    }
};

TEST_F(DecoSceneSavingTest, ASaveWithoutChangesSendsNothing)
{
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    // Opening without the inventory may select a decoration by itself. The selection is ended
    // first, so that the save button meets a settled, unchanged room.
    editor->scrollLayerClicked({}, {});
    roomtest::sentCommands().clear();
    tapNode(editor->getWidget(DecoScene::kSaveTag));
    EXPECT_EQ(toastText(), DecoScene::kTextNoChange);
    EXPECT_TRUE(roomtest::sentCommands().empty());
}

TEST_F(DecoSceneSavingTest, ASuccessfulSaveTakesANewBackupAndAddsTheSharePanel)
{
    DecoScene* editor = editedEditor();
    ASSERT_NE(editor, nullptr);
    tapNode(editor->getWidget(DecoScene::kSaveTag));
    // Comparing the whole list also shows that a single tap sends the command once.
    ASSERT_EQ(roomtest::sentCommands(), std::vector<int32_t>{kUpdateRoomCommand});
    // Between the request and the answer both flags are set: one marks the save as awaiting its
    // answer, the other keeps the player from editing meanwhile.
    EXPECT_TRUE(editor->isSavePending());
    EXPECT_TRUE(editor->isBusy());
    answer(0, 0);
    EXPECT_FALSE(editor->isBusy());
    EXPECT_FALSE(editor->isSavePending());
    EXPECT_FALSE(DecorationManager::getInstance()->hasRoomChanged()) << "the saved room is the new backup";
    EXPECT_EQ(sharePanels, 1);
    EXPECT_EQ(lentLayer, editor->getScrollLayer());
    // The share panel is handed the editor's own scroll layer, and the layer must still be a child
    // of the editor afterwards.
    EXPECT_EQ(editor->getScrollLayer()->getParent(), editor);

    // A second answer to the same save changes nothing.
    answer(0, 0);
    // The first answer ended the pending state, so a repeated one finds nothing to complete and
    // adds no second panel.
    EXPECT_EQ(sharePanels, 1);
}

TEST_F(DecoSceneSavingTest, FailedSavesKeepEditsAndBackup)
{
    struct Row {
        int result, code;
        std::string text;
    };
    // A failure with a code shows the network text for that code, built with the save text as its
    // second argument. The last row has no code and shows the business text instead.
    const Row rows[] = {
        {-1, 1, Toast::networkErrorText(1, DecoScene::kTextSaveNetwork)},
        {-1, 513, Toast::networkErrorText(513, DecoScene::kTextSaveNetwork)},
        {-1, 519, Toast::networkErrorText(519, DecoScene::kTextSaveNetwork)},
        {-1, 527, Toast::networkErrorText(527, DecoScene::kTextSaveNetwork)},
        {-1, 549, Toast::networkErrorText(549, DecoScene::kTextSaveNetwork)},
        {-1, 550, Toast::networkErrorText(550, DecoScene::kTextSaveNetwork)},
        {-1, 551, Toast::networkErrorText(551, DecoScene::kTextSaveNetwork)},
        {-1, 0, DecoScene::kTextSaveBusiness},
    };
    DecoScene* editor = editedEditor();
    ASSERT_NE(editor, nullptr);
    // Read once before the loop, because a failed save must never replace the backup: the same
    // size has to hold after all rows.
    const std::size_t backup = DecorationManager::getInstance()->getBackupRoomItems().size();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // An empty expected text would also match a toast that shows nothing, so the expectation
        // itself is checked first.
        EXPECT_NE(row.text, "");
        tapNode(editor->getWidget(DecoScene::kSaveTag));
        // The same editor serves all rows, so this also shows that the failure before left it able
        // to save again.
        ASSERT_TRUE(editor->isSavePending());
        answer(row.result, row.code);
        EXPECT_EQ(toastText(), row.text);
        EXPECT_FALSE(editor->isBusy());
        EXPECT_EQ(countOf(kStool), 1);
        EXPECT_TRUE(DecorationManager::getInstance()->hasRoomChanged());
        EXPECT_EQ(DecorationManager::getInstance()->getBackupRoomItems().size(), backup);
    }
    // A failure while leaving (out of reach of touches behind the busy layer) stays too.
    tapNode(editor->getWidget(DecoScene::kSaveTag));
    editor->setLeaving(true);
    answer(-1, 513);
    // The failed save must not complete the departure: the editor's scene keeps running and the
    // leaving flag is cleared, so a later successful save does not suddenly close the editor.
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), editor->getParent());
    EXPECT_FALSE(editor->isLeaving());
    EXPECT_EQ(countOf(kStool), 1);
    // An answer with no save pending changes nothing.
    Toast::dismiss();
    answer(0, 0);
    EXPECT_EQ(sharePanels, 0);
    // A success that belongs to no save must not take a new backup, otherwise the stool would
    // count as saved although the server never accepted it.
    EXPECT_TRUE(DecorationManager::getInstance()->hasRoomChanged());
}

TEST_F(DecoSceneSavingTest, ARequestThatIsNotSentIsAFailedSave)
{
    DecoScene* editor = editedEditor();
    ASSERT_NE(editor, nullptr);
    // Without a callback the request has nowhere to go and is reported as not sent. No answer will
    // ever arrive, so the editor must end the pending and busy states within the tap itself.
    SocketProxy::getInstance()->registerCallback(nullptr);
    tapNode(editor->getWidget(DecoScene::kSaveTag));
    EXPECT_EQ(toastText(), DecoScene::kTextSaveBusiness);
    EXPECT_FALSE(editor->isBusy());
    EXPECT_FALSE(editor->isSavePending());
    EXPECT_EQ(countOf(kStool), 1);
    EXPECT_TRUE(DecorationManager::getInstance()->hasRoomChanged());
}

TEST_F(DecoSceneSavingTest, ARoomAtTheSaveLimitRefusesOneMoreItem)
{
    const int limit = DecoScene::maxSavableItems();
    EXPECT_GT(limit, 100);
    DecoScene* editor = open(true);
    ASSERT_NE(editor, nullptr);
    // Filled up to the limit with wall clocks far outside the zones: the content counts, not the screen.
    DecorationManager* manager = DecorationManager::getInstance();
    // The items go straight into the manager, past the editor's own limit check, so the loop ends
    // with exactly the limit unless the room already held more.
    while (int(manager->getRoomItems().size()) < limit)
        manager->addItemToRoom(RoomDecorationItem::create(100720001, -1, Rotation0, {0, 0, 0}));
    auto* rug = dynamic_cast<DecorationItem*>(ResTable::getInstance()->getDecorationMaterialById(100600005));
    EXPECT_FALSE(editor->addDecorationItemToRoom(rug));
    EXPECT_EQ(toastText(), DecoScene::kTextNoSpace);
    // Removing one clock leaves the room one below the limit. The same rug that was just refused
    // is now accepted, and the room is exactly full again.
    manager->clearItemFromRoom(100720001, 0);
    EXPECT_TRUE(editor->addDecorationItemToRoom(rug));
    // The largest room still goes out whole.
    std::vector<engine::RefPtr<RoomDecorationItem>> items = manager->getRoomItems();
    // The limit is only right if a full room can still be sent, so the request is made with all
    // items at once.
    EXPECT_TRUE(SocketProxy::getInstance()->updateRoom(7, items));
}

TEST_F(DecoSceneSavingTest, BackWithChangesAsksFirst)
{
    DecoScene* editor = editedEditor();
    ASSERT_NE(editor, nullptr);
    tapNode(editor->getWidget(DecoScene::kBackTag));
    DialogLayer* dialog = dialogOf(editor);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getContentLabel()->getString(), DecoScene::kTextUnsaved);
    // The roles are turned round in this dialog: the done button keeps the player in the editor,
    // and the cancel button discards the changes and leaves. Swapping the two here would reverse
    // the test.
    tapNode(dialog->getDoneButton()); // "取消"
    EXPECT_EQ(dialogOf(editor), nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), editor->getParent());
    EXPECT_EQ(countOf(kStool), 1);

    tapNode(editor->getWidget(DecoScene::kBackTag));
    dialog = dialogOf(editor);
    ASSERT_NE(dialog, nullptr);
    // Leaving releases the editor's scene. This reference keeps the editor alive until the end of
    // the test, even while its own button handling is still returning.
    engine::RefPtr<DecoScene> keep(editor);
    tapNode(dialog->getCancelButton()); // "确定"
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), base);
    // Leaving restores the backup taken when the editor opened, which removes the stool and also
    // makes the change flag false.
    EXPECT_EQ(countOf(kStool), 0) << "the room as it was when the editor opened";
    EXPECT_FALSE(DecorationManager::getInstance()->hasRoomChanged());
}

TEST_F(DecoSceneSavingTest, BackWithoutChangesLeaves)
{
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    tapNode(editor->getWidget(DecoScene::kBackTag));
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), base);
}

TEST_F(DecoSceneSavingTest, VisitorSavesToTheRoomFile)
{
    // Set before the editor opens, so that the whole session, and not just the save, runs in
    // visitor mode.
    CharacterManager::getInstance()->setVisitorMode(true);
    DecoScene* editor = editedEditor();
    ASSERT_NE(editor, nullptr);
    const std::string file = engine::FileUtils::getInstance()->getWritablePath() + DecorationManager::kVisitRoomFile;
    tapNode(editor->getWidget(DecoScene::kSaveTag));
    EXPECT_EQ(toastText(), DecoScene::kTextSaved);
    // A visitor's save stays on the device: no command is sent, and so no share panel follows.
    EXPECT_TRUE(roomtest::sentCommands().empty());
    EXPECT_EQ(sharePanels, 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string saved = readText(file);
    EXPECT_NE(saved.find(std::to_string(kStool)), std::string::npos);

    // A file that cannot be replaced: the edits, the backup and the old file stay.
    editor->addDecorationItemToRoom(
        dynamic_cast<DecorationItem*>(ResTable::getInstance()->getDecorationMaterialById(100600005)));
    stepFrames(2);
    editor->scrollLayerClicked({}, {});
    // (Tests may run as root, whom permissions do not stop: the file's directory is made a
    // path under a plain file instead.)
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string directory = files->getWritablePath();
    // The temporary stream is closed at the end of this statement, so the plain file exists before
    // the path below is built on it.
    std::ofstream(directory + "plain-file") << "x";
    files->setWritablePath(directory + "plain-file/");
    const std::size_t backup = DecorationManager::getInstance()->getBackupRoomItems().size();
    tapNode(editor->getWidget(DecoScene::kSaveTag));
    // Put back right after the tap, before anything is checked, so that the rest of the test works
    // with the real directory again.
    files->setWritablePath(directory);
    EXPECT_EQ(toastText(), DecoScene::kTextSaveBusiness);
    // The whole text is compared, so a file that was truncated or half written by the failed save
    // would be noticed.
    EXPECT_EQ(readText(file), saved);
    EXPECT_EQ(DecorationManager::getInstance()->getBackupRoomItems().size(), backup);
    EXPECT_EQ(countOf(100600005), 1);
}

// A script's named points follow the room and the panel, and its touches arrive through the
// director: the lamp is dragged with down, move and up, and the inventory opened by its tag.
TEST_F(DecoSceneTest, ScriptPointsDriveTheEditor)
{
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    // The names after @ in the script are resolved while it runs, so the points must be registered
    // before that.
    registerEditorScriptPoints();
    editor->scrollLayerClicked({}, {});
    engine::ScriptRunner runner;
    std::string error;
    // A first touch lifts the decoration; the next one drags it.
    ASSERT_TRUE(runner.parse("tap @item:100300001,0\ndown @item:100300001,0\nmove @tile:14,12 0.2\nmove @tile:16,12 0.2\n"
                             "up @tile:16,12\nwait 0.1\ntap @ring:confirm\ntap @widget:93\nwait 0.1\ntap @card:0\n",
                             &error))
        << error;
    lumicot::test::DirectorScriptHost host;
    // Returns false when a step fails, for instance on a point that cannot be resolved; the
    // runner's error text then says why.
    EXPECT_TRUE(runner.run(host, testing_support::scratchDirectory() + "deco_shots")) << runner.getError();
    // The lamp starts at x 13 and is dragged towards tile 16, 12. The test asks only that it
    // moved, not that it reached an exact tile.
    EXPECT_NE(itemOf(kFloorLamp)->getPosition().x, 13) << "the lamp followed the finger";
    EXPECT_TRUE(editor->getWidget(DecoScene::kInventoryTag)->isVisible() || editor->getSelectedSprite());
    EXPECT_TRUE(consistent(editor) || editor->getSelectedSprite());
    ASSERT_FALSE(editor->getCards().empty());
    // The starter room already holds one bed, so adding another makes 2. Any other first card is
    // expected to be new to the room and gives 1.
    EXPECT_EQ(countOf(editor->getCards()[0]->getId()), editor->getCards()[0]->getId() == kBed ? 2 : 1)
        << "card 0 was added";
}

TEST_F(DecoSceneTest, TheHookBuildsTheEditor)
{
    installEditorScreenHooks();
    // The scene is never run by the director, so this reference alone keeps it and the editor
    // inside it alive.
    engine::RefPtr<engine::Scene> scene(screenHooks().createDecorationEditor(true));
    ASSERT_NE(scene.get(), nullptr);
    DecoScene* editor = DecoScene::fromScene(scene.get());
    ASSERT_NE(editor, nullptr);
    // The true handed to the hook must reach the editor: it is both remembered as a flag and
    // visible as the open panel.
    EXPECT_TRUE(editor->isOpenedWithInventory());
    EXPECT_TRUE(editor->getWidget(DecoScene::kInventoryTag)->isVisible());
}

} // namespace
