// The gender choice and the style screen on the shipped content: buttons, face lists, throws.
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/editors/CreateRoleScene.h"
#include "game/app/ActivityIndicator.h"
#include "game/editors/CreateStyleScene.h"
#include "game/editors/CustomFaceScene.h"
#include "game/editors/FaceChoice.h"
#include "game/editors/browser/CateButton.h"
#include "engine/ui/ScrollView.h"
#include "tests/game/avatar/AvatarFixture.h"

#include <gtest/gtest.h>

namespace {

using lumicot::test::stepFrames;
using lumicot::test::tap;

// Searches the widget tree under each direct child that is itself a widget and returns the first
// match in child order, or null. A widget that sits below a plain node is not found.
engine::ui::Widget* findWidget(engine::Node* layer, int tag)
{
    for (engine::Node* child : layer->getChildren()) {
        if (auto* widget = dynamic_cast<engine::ui::Widget*>(child)) {
            if (engine::ui::Widget* found = widget->seekWidgetByTag(tag)) return found;
        }
    }
    return nullptr;
}

// Shared base of the screen tests. Each test stores its first scene in root_ and works with raw
// pointers from fromScene, which stay usable as long as that scene is held.
class RoleCreationTest : public AvatarFixture {
protected:
    void TearDown() override
    {
        // Released before the base fixture tears down, so that the scene does not outlast what it
        // was built on.
        root_.reset();
        AvatarFixture::TearDown();
    }
    engine::RefPtr<engine::Scene> root_;
};

TEST_F(RoleCreationTest, GenderButtonsOpenTheStyleScreenWithTheRecord)
{
    // The button's tag, the gender that the record must carry after the tap, and the sex code of
    // the face items belonging to that gender.
    struct Row {
        int tag;
        int gender;
        int faceSex;
    };
    // Each gender has two buttons: 95 and 763 give gender 0, 96 and 764 give gender 1.
    const Row rows[] = {{95, 0, 1}, {763, 0, 1}, {96, 1, 2}, {764, 1, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        // Every row starts with a clean director and manager; otherwise the scene count and own
        // user id checked below could be left over from the row before.
        lumicot::test::resetDirector();
        CharacterManager::destroyInstance();
        root_ = engine::RefPtr<engine::Scene>(CreateRoleScene::createSceneWithUID(4242, 777));
        ASSERT_TRUE(root_);
        CreateRoleScene* choice = CreateRoleScene::fromScene(root_.get());
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->getRoleInfo().uid, 4242);
        EXPECT_EQ(choice->getRoleInfo().uin, 777u);
        // The record starts at gender 1 before any tap, so the rows for gender 0 show that the
        // button really changes it.
        EXPECT_EQ(choice->getRoleInfo().gender, 1);
        EXPECT_EQ(choice->getRoleInfo().nickname, "ONE_PIECE");

        engine::Director* director = engine::Director::getInstance();
        director->runWithScene(root_.get());
        stepFrames(2);
        // The cast gives null both for a missing tag and for a widget of another kind, so the
        // assert below covers the two cases.
        auto* button = dynamic_cast<engine::ui::Button*>(findWidget(choice, row.tag));
        ASSERT_NE(button, nullptr);
        // Taps at the button's place on screen instead of calling its handler, so a button that is
        // covered or misplaced fails here.
        tap(button->getWorldPosition());
        stepFrames(60); // the cross-fade ends within a second

        CreateStyleScene* style = CreateStyleScene::fromScene(director->getRunningScene());
        ASSERT_NE(style, nullptr) << "the style screen is not running";
        EXPECT_EQ(style->getRoleInfo().gender, row.gender);
        EXPECT_EQ(style->getRoleInfo().uid, 4242);
        EXPECT_EQ(style->getRoleInfo().uin, 777u);
        EXPECT_EQ(CharacterManager::getInstance()->getOwnUserId(), 4242);
        // Pushed, not replaced: the gender choice stays under it.
        ASSERT_EQ(director->getSceneCount(), 2u);
        // Index 0 is the bottom of the stack, the scene that a pop would uncover.
        EXPECT_EQ(director->getSceneStack()[0], root_.get());
        const face::FaceLists& lists = style->getFaceLists();
        // 3 - faceSex is the other gender's code: 1 when faceSex is 2, and 2 when it is 1. Code 3
        // passes for both.
        for (const face::FaceList* list : {&lists.brow, &lists.eyes, &lists.face, &lists.mouth, &lists.nose}) {
            // Items for both (sex code 3) are offered to either gender; the other gender's never.
            for (const auto& item : *list) EXPECT_NE(item->getSexCode(), 3 - row.faceSex) << item->getId();
        }
        // Without this, empty lists would pass the loop above without a single item being checked.
        EXPECT_FALSE(lists.eyes.empty());
        root_.reset();
    }
}

TEST_F(RoleCreationTest, ThrowsChangeTheFaceTagsAndTheAvatarShowsThem)
{
    CharacterAI::setRandomSeed(99);
    KessaHouse::Protocol_RoleInfo record{};
    record.uid = 4242;
    record.gender = 1;
    record.nickname = "ONE_PIECE";
    root_ = engine::RefPtr<engine::Scene>(CreateStyleScene::createSceneWithRoleInfo(record));
    ASSERT_TRUE(root_);
    engine::Director::getInstance()->runWithScene(root_.get());
    stepFrames(2);
    CreateStyleScene* style = CreateStyleScene::fromScene(root_.get());
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->getAvatar(), nullptr);

    // Asks whether the avatar wears the item of each of the five face tags. An id that the lookup
    // does not know gives null and is skipped, so an unfilled tag does not count as a mismatch.
    auto faceShown = [&](const KessaHouse::Protocol_RoleInfo& role) {
        for (int64_t id : {role.part10, role.part4, role.part6, role.part7, role.part11}) {
            ClothingMaterial* item = face(static_cast<int>(id));
            if (item && !style->getAvatar()->isFaceOn(item)) return false;
        }
        return true;
    };
    // The avatar has to match the record before the first throw, not just after one.
    EXPECT_TRUE(faceShown(style->getRoleInfo()));
    // A copy of the opening face, which the throws below cannot alter.
    const KessaHouse::Protocol_RoleInfo first = style->getRoleInfo();
    bool changed = false;
    for (int i = 0; i < 5; ++i) {
        style->randomButtonClicked();
        const KessaHouse::Protocol_RoleInfo& now = style->getRoleInfo();
        EXPECT_TRUE(faceShown(now));
        EXPECT_EQ(now.part3, 0);
        EXPECT_EQ(now.part5, 0);
        EXPECT_EQ(now.part8, 0);
        EXPECT_EQ(now.part9, 0);
        EXPECT_EQ(now.uid, 4242);
        EXPECT_EQ(now.nickname, "ONE_PIECE");
        // Once set, the flag stays set, so a later throw that returns to the first face does not
        // undo it.
        changed = changed || now.part4 != first.part4 || now.part6 != first.part6 ||
                  now.part7 != first.part7 || now.part10 != first.part10 || now.part11 != first.part11;
    }
    EXPECT_TRUE(changed) << "five throws kept the same face";
}

TEST_F(RoleCreationTest, FacePartsFollowTheGenderInTheStyleScreenAndTheEditor)
{
    struct Row {
        int gender;
        int sexBit; // the face items' sex code bit this gender takes
    };
    // The sex code is tested as a bit mask here. Gender 1 needs bit 2 and gender 0 needs bit 1; an
    // item for both has code 3, and 3 & 2 as well as 3 & 1 are nonzero.
    const Row rows[] = {{1, 2}, {0, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gender);
        CharacterAI::setRandomSeed(11);
        KessaHouse::Protocol_RoleInfo record{};
        record.uid = 4242;
        record.gender = static_cast<int8_t>(row.gender);
        record.nickname = "ONE_PIECE";
        root_ = engine::RefPtr<engine::Scene>(CreateStyleScene::createSceneWithRoleInfo(record));
        ASSERT_TRUE(root_);
        engine::Director::getInstance()->runWithScene(root_.get());
        stepFrames(2);
        CreateStyleScene* style = CreateStyleScene::fromScene(root_.get());
        ASSERT_NE(style, nullptr);

        // Throws draw the gender's parts (or both genders'), only parts on the device, into the
        // five face tags; the four carried tags stay 0.
        std::vector<std::vector<int64_t>> thrown;
        // Seeded again once the screen is up, so the recorded throws start at a known point,
        // however many draws the opening took. The replay below returns to the same point.
        CharacterAI::setRandomSeed(5);
        for (int i = 0; i < 6; ++i) {
            style->randomButtonClicked();
            const KessaHouse::Protocol_RoleInfo& now = style->getRoleInfo();
            // The order 4, 6, 7, 10, 11 has to match the vector built in the replay, since the two
            // are compared element by element.
            thrown.push_back({now.part4, now.part6, now.part7, now.part10, now.part11});
            for (int64_t id : thrown.back()) {
                ClothingMaterial* part = face(static_cast<int>(id));
                // Asserted because the next lines dereference the part. It also means that every
                // one of the five tags must name an item the lookup knows.
                ASSERT_NE(part, nullptr) << id;
                EXPECT_NE(part->getSexCode() & row.sexBit, 0) << id;
                EXPECT_TRUE(part->hasDownLoaded()) << id;
            }
            EXPECT_EQ(now.part3, 0);
            EXPECT_EQ(now.part5, 0);
            EXPECT_EQ(now.part8, 0);
            EXPECT_EQ(now.part9, 0);
        }
        // The same seed throws the same faces.
        CharacterAI::setRandomSeed(5);
        // The replay begins from the sixth thrown face, not from the opening one. Equal results
        // therefore show that a throw depends on the seed and not on the face it replaces.
        for (const auto& expected : thrown) {
            style->randomButtonClicked();
            const KessaHouse::Protocol_RoleInfo& now = style->getRoleInfo();
            EXPECT_EQ((std::vector<int64_t>{now.part4, now.part6, now.part7, now.part10, now.part11}), expected);
        }

        // The editor offers, in every tab, only parts of that tab and of this gender.
        style->customButtonClicked();
        stepFrames(2);
        CustomFaceScene* editor = CustomFaceScene::fromScene(engine::Director::getInstance()->getRunningScene());
        ASSERT_NE(editor, nullptr);
        for (const CategoryItem& category : ResTable::getInstance()->getCategoryFaceItems()) {
            // Switching tabs refills the shown items, so they are read again after each click.
            editor->menuButtonClicked(category.getId());
            // An empty tab would let the loop below pass without checking anything.
            EXPECT_FALSE(editor->getShownItems().empty()) << category.getId();
            for (const auto& item : editor->getShownItems()) {
                EXPECT_EQ(item->getCategoryId(), category.getId()) << item->getId();
                EXPECT_NE(item->getSexCode() & row.sexBit, 0) << item->getId();
            }
        }
        // The scene, the director and the manager are all cleared, so the second gender does not
        // start on top of the first one's screens.
        root_.reset();
        lumicot::test::resetDirector();
        CharacterManager::destroyInstance();
    }
}

// Every test starts with the editor open above the style screen, both showing one female role. A
// failed ASSERT in SetUp makes the framework skip the test body, which is why the tests use style_
// and editor_ without checking them.
class FaceEditorTest : public RoleCreationTest {
protected:
    void SetUp() override
    {
        RoleCreationTest::SetUp();
        CharacterAI::setRandomSeed(3);
        KessaHouse::Protocol_RoleInfo record{};
        record.uid = 4242;
        record.gender = 1;
        record.nickname = "ONE_PIECE";
        root_ = engine::RefPtr<engine::Scene>(CreateStyleScene::createSceneWithRoleInfo(record));
        ASSERT_TRUE(root_);
        engine::Director::getInstance()->runWithScene(root_.get());
        stepFrames(2);
        style_ = CreateStyleScene::fromScene(root_.get());
        ASSERT_NE(style_, nullptr);
        // Opens the editor as the button would. It becomes the running scene in the frames that
        // follow, so editor_ is looked up after them.
        style_->customButtonClicked();
        stepFrames(2);
        editor_ = CustomFaceScene::fromScene(engine::Director::getInstance()->getRunningScene());
        ASSERT_NE(editor_, nullptr);
        ASSERT_NE(editor_->getAvatar(), nullptr);
    }
    // The index among the shown items of the first part the avatar does not wear, or -1.
    int firstUnworn() const
    {
        // The index counts within the current tab and is what faceButtonClicked takes. It loses
        // its meaning once the tab changes or the list is reloaded.
        const face::FaceList& shown = editor_->getShownItems();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (!editor_->getAvatar()->isFaceOn(shown[i].get())) return static_cast<int>(i);
        }
        return -1;
    }
    // Compares the five face tags and nothing else, so records with different names or carried
    // tags can still have the same face.
    static bool sameFace(const KessaHouse::Protocol_RoleInfo& a, const KessaHouse::Protocol_RoleInfo& b)
    {
        return a.part4 == b.part4 && a.part6 == b.part6 && a.part7 == b.part7 && a.part10 == b.part10 &&
               a.part11 == b.part11;
    }
    // root_ holds this screen's scene, so the pointer stays good while the editor opens and closes
    // above it.
    CreateStyleScene* style_ = nullptr;
    // Not owned here. Once back or done has run and frames have passed, the editor's scene has
    // left the screen, so the tests then read style_ alone.
    CustomFaceScene* editor_ = nullptr;
};

TEST_F(FaceEditorTest, OpensOnTheFaceCategoryWithItemsOfTheRoleGender)
{
    // The editor must start from the style screen's current face, as this is the state that
    // leaving with back has to return to.
    EXPECT_TRUE(sameFace(editor_->getInitialRoleInfo(), style_->getRoleInfo()));
    ASSERT_NE(editor_->getTabRow(), nullptr);
    int tabs = 0;
    int selected = 0;
    // The tabs are children of the scroll view's inner container, not of the row itself. The cast
    // passes over anything there that is not a tab.
    for (engine::Node* child : editor_->getTabRow()->getInnerContainer()->getChildren()) {
        if (auto* tab = dynamic_cast<CateButton*>(child)) {
            ++tabs;
            if (tab->isSelected()) {
                ++selected;
                EXPECT_EQ(tab->getTag(), CustomFaceScene::kFirstCategory);
            }
        }
    }
    EXPECT_EQ(tabs, static_cast<int>(ResTable::getInstance()->getCategoryFaceItems().size()));
    EXPECT_EQ(selected, 1);
    ASSERT_FALSE(editor_->getShownItems().empty());
    for (const auto& item : editor_->getShownItems()) {
        EXPECT_EQ(item->getCategoryId(), CustomFaceScene::kFirstCategory);
        EXPECT_NE(item->getSexCode(), 1) << item->getId(); // no male part for a female role
    }
    // Entering again (uncovered after a pop) lays the row out afresh, never twice.
    editor_->layoutMenuView();
    int again = 0;
    for (engine::Node* child : editor_->getTabRow()->getInnerContainer()->getChildren()) {
        // Each match adds 1. If the old tabs stayed when the row was laid out again, the count
        // would be twice the first one.
        again += dynamic_cast<CateButton*>(child) != nullptr;
    }
    EXPECT_EQ(again, tabs);
}

TEST_F(FaceEditorTest, BackRestoresTheFaceOnBothAvatars)
{
    const KessaHouse::Protocol_RoleInfo before = style_->getRoleInfo();
    // A part already worn could leave the record as it was, and the test would then have nothing
    // to restore.
    const int index = firstUnworn();
    ASSERT_GE(index, 0) << "every face shape is worn at once";
    editor_->faceButtonClicked(index);
    // Makes sure the edit took hold; otherwise the checks after back would pass without anything
    // having been undone.
    EXPECT_FALSE(sameFace(editor_->getEditedRoleInfo(), before));
    editor_->backButtonClicked();
    stepFrames(2);
    // Comparing pointers shows that the same style screen came back, not a newly built one.
    ASSERT_EQ(CreateStyleScene::fromScene(engine::Director::getInstance()->getRunningScene()), style_);
    EXPECT_TRUE(sameFace(style_->getRoleInfo(), before));
    // The avatar is checked apart from the record, since it could go on wearing the edited part
    // while the tags are right.
    for (int64_t id : {before.part10, before.part4, before.part6, before.part7, before.part11}) {
        if (ClothingMaterial* item = face(static_cast<int>(id))) {
            EXPECT_TRUE(style_->getAvatar()->isFaceOn(item)) << id;
        }
    }
}

TEST_F(FaceEditorTest, ANewMouthAloneChangesTagSevenAlone)
{
    const KessaHouse::Protocol_RoleInfo before = style_->getRoleInfo();
    editor_->menuButtonClicked(111105);
    ASSERT_FALSE(editor_->getShownItems().empty());
    for (const auto& item : editor_->getShownItems()) EXPECT_EQ(item->getCategoryId(), 111105);
    // Looked up after the tab switch, because the index refers to the list now shown.
    const int index = firstUnworn();
    ASSERT_GE(index, 0);
    // The id is kept before the click, since the editor and its list are not to be read after
    // done.
    const int mouth = editor_->getShownItems()[index]->getId();
    editor_->faceButtonClicked(index);
    // The editor's avatar wears the part at once; the style screen is checked after done.
    EXPECT_TRUE(editor_->getAvatar()->isFaceOn(face(mouth)));
    editor_->doneButtonClicked();
    stepFrames(2);
    const KessaHouse::Protocol_RoleInfo& after = style_->getRoleInfo();
    EXPECT_EQ(after.part7, mouth);
    EXPECT_EQ(after.part4, before.part4);
    EXPECT_EQ(after.part6, before.part6);
    EXPECT_EQ(after.part10, before.part10);
    EXPECT_EQ(after.part11, before.part11);
    EXPECT_TRUE(style_->getAvatar()->isFaceOn(face(mouth)));
}

TEST_F(FaceEditorTest, ACardOfACategoryWithoutATagChangesTheAvatarOnly)
{
    // An eyes part filed under a category no record tag belongs to.
    editor_->menuButtonClicked(111103);
    const int index = firstUnworn();
    ASSERT_GE(index, 0);
    // Made from a real eyes item so that the avatar has something to wear. The category is then
    // changed on this item, not on the one in the list.
    engine::RefPtr<ClothingMaterial> stray(ClothingMaterial::create(editor_->getShownItems()[index].get()));
    stray->setCategoryId(111102);
    // Guards the premise: if this category ever gained a tag, the test would no longer cover the
    // case without one.
    ASSERT_EQ(face::faceTagForCategory(111102), 0);
    const KessaHouse::Protocol_RoleInfo before = editor_->getEditedRoleInfo();
    // Replaces the shown items with this single one, so index 0 below is the stray part.
    editor_->reloadData(face::FaceList{stray});
    editor_->faceButtonClicked(0);
    EXPECT_TRUE(editor_->getAvatar()->isFaceOn(stray.get()));
    // setFacePart writes nothing for a category without a tag, so the avatar wears a part that the
    // record does not mention.
    EXPECT_TRUE(sameFace(editor_->getEditedRoleInfo(), before));
    EXPECT_EQ(editor_->getEditedRoleInfo().part3, before.part3);
    EXPECT_EQ(editor_->getEditedRoleInfo().part5, before.part5);
}

TEST_F(FaceEditorTest, IndicatorSwallowsTouchesUntilStopped)
{
    // Stopping before any start must do nothing, so callers need not check first.
    editor_->stopIndicatorAnimation(); // nothing to stop yet
    EXPECT_EQ(editor_->getIndicator(), nullptr);
    editor_->startIndicatorAnimation();
    IndicatorLayer* indicator = editor_->getIndicator();
    ASSERT_NE(indicator, nullptr);
    // As a child of the editor at its own z order, the layer can take touches meant for the tabs
    // and cards while it is there.
    EXPECT_EQ(indicator->getParent(), editor_);
    EXPECT_EQ(indicator->getLocalZOrder(), CustomFaceScene::kIndicatorZOrder);
    EXPECT_TRUE(indicator->isTouchEnabled());
    EXPECT_TRUE(indicator->isAnimating());
    editor_->stopIndicatorAnimation();
    // The pointer is null again after the stop, so null means that no indicator is running.
    EXPECT_EQ(editor_->getIndicator(), nullptr);
}

} // namespace
