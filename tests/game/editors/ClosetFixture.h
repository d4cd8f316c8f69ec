// The closet pushed over a stand-in home scene, with a recording request sender and audio backend.
#pragma once

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/AudioEngine.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/ScreenHooks.h"
#include "game/app/SettingsKeys.h"
#include "game/app/Toast.h"
#include "game/avatar/ClothSuit.h"
#include "game/avatar/CharacterParse.h"
#include "game/editors/ClosetGrid.h"
#include "game/editors/ClosetScene.h"
#include "game/editors/browser/CateButton.h"
#include "game/editors/browser/PageButtonLayer.h"
#include "game/editors/browser/PageLayer.h"
#include "game/editors/browser/PageViewManager.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/protocol/messages/KessaHousePack.h"
#include "tests/game/avatar/AvatarFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace closettest {

using lumicot::test::stepFrames;

// One request as recordFrame saw it: the command number and the payload without the frame header,
// so a test can hand the body straight to KessaHouse::unpack.
struct SentFrame {
    int32_t command;
    std::string body;
};
// The list is a function-local static and outlives a single test, so SetUp clears it; a test that
// opens the closet several times and counts frames clears it again in each round.
inline std::vector<SentFrame>& sentFrames()
{
    static std::vector<SentFrame> frames;
    return frames;
}
// Expects length to count the header as well: the payload starts kHeaderSize bytes in and is
// length - kHeaderSize long. Building the string from pointer and count keeps zero bytes inside
// the payload.
inline void recordFrame(const char* frame, uint32_t length, int32_t command)
{
    sentFrames().push_back({command, std::string(frame + SocketProxy::kHeaderSize, length - SocketProxy::kHeaderSize)});
}

// An empty result covers no toast, a toast taken out of its parent and a toast without a label, so
// a test compares with "" to check that nothing is shown.
inline std::string toastText()
{
    Toast* toast = Toast::current();
    return toast && toast->getParent() && toast->getLabel() ? toast->getLabel()->getString() : std::string();
}

// Looks at direct children only and returns the first whose dynamic type is T or derived from it;
// null when there is none.
template <typename T>
T* childOf(engine::Node* node)
{
    for (engine::Node* child : node->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
    }
    return nullptr;
}

inline constexpr int64_t kOwnId = 42;
// The shipped female defaults the own role wears: hair, top, bottom, shoes.
inline const std::vector<int> kWorn = {210100002, 210200002, 210300001, 210500001};

class ClosetFixture : public AvatarFixture {
protected:
    void SetUp() override
    {
        AvatarFixture::SetUp();
        sentFrames().clear();
        engine::UserDefault::destroyInstance();
        AudioEngine::destroyInstance();
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        // The raw pointer is taken before the move, since ownership passes to the player; it is
        // meant for use until TearDown sets the player's backend to null.
        recorder_ = backend.get();
        engine::AudioPlayer::getInstance()->setBackend(std::move(backend));
        resetScreenHooks();
        // Both hooks capture this, so TearDown has to reset them before the fixture goes away.
        screenHooks().openUpdatePage = [this] { ++updatePagesOpened_; };
        // Hands back no panel; the stored preview tells a test that the share step was reached,
        // and with which character.
        screenHooks().createRoleSharePanel = [this](Character* preview) -> engine::Node* {
            sharedPreview_ = preview;
            return nullptr;
        };
        SocketProxy::getInstance()->registerCallback(recordFrame);
    }
    void TearDown() override
    {
        Toast::dismiss();
        // The fixture's hold on the closet is dropped while the callback, the hooks and the audio
        // are still in place, so that a closet destroyed here can still reach them.
        root_.reset();
        SocketProxy::getInstance()->registerCallback(nullptr);
        resetScreenHooks();
        AudioEngine::destroyInstance();
        engine::AudioPlayer::getInstance()->setBackend(nullptr);
        engine::UserDefault::destroyInstance();
        AvatarFixture::TearDown();
    }

    void makeOwnRole(int gender, const std::vector<int>& worn)
    {
        KessaHouse::Protocol_RoleInfo role;
        role.uid = kOwnId;
        role.gender = static_cast<int8_t>(gender);
        role.nickname = "小美";
        for (int id : worn) {
            KessaHouse::Protocol_FineryItem item;
            item.itemId = id;
            role.finery.push_back(item);
        }
        CharacterManager* manager = CharacterManager::getInstance();
        manager->setOwnUserId(kOwnId);
        manager->addRoleInfo(role);
        manager->addCharacterModel(role);
    }

    // The closet over a stand-in home scene, as the home room's button pushes it.
    ClosetScene* open(int gender = 1, const std::vector<int>& worn = kWorn)
    {
        makeOwnRole(gender, worn);
        engine::Director* director = engine::Director::getInstance();
        home_ = engine::RefPtr<engine::Scene>(engine::Scene::create());
        director->runWithScene(home_.get());
        stepFrames(1);
        root_ = engine::RefPtr<engine::Scene>(ClosetScene::createScene());
        if (!root_) return nullptr;
        director->pushScene(root_.get());
        stepFrames(2);
        // root_ holds the scene this closet was found in, so a test must not use the pointer after
        // resetting root_.
        return ClosetScene::fromScene(root_.get());
    }

    // Position in the list of the category now open, which is the index itemButtonClicked expects;
    // -1 when the item is not in that list.
    int shownIndex(ClosetScene* closet, int id) const
    {
        const auto& shown = closet->getShownItems();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i]->getId() == id) return static_cast<int>(i);
        }
        return -1;
    }
    // Opens the item's category and taps its card.
    void tapItem(ClosetScene* closet, int id)
    {
        ClothingMaterial* item = cloth(id);
        // gtest's ASSERT leaves just this helper: the failure is recorded, but the calling test
        // goes on.
        ASSERT_NE(item, nullptr) << id;
        // The category must open first, because the index below counts within the items it shows.
        closet->menuButtonClicked(item->getCategoryId());
        const int index = shownIndex(closet, id);
        ASSERT_GE(index, 0) << id << " not listed";
        closet->itemButtonClicked(index);
    }
    static bool wears(ClosetScene* closet, int id) { return closet->getAvatar()->isDressPuton(cloth(id)); }

    // The cards the browser's first page node shows.
    static std::vector<PageButtonLayer*> firstPageCards(ClosetScene* closet)
    {
        // Children that are not cards are skipped, and a missing first page gives an empty list.
        // Blank cards past the last item are included.
        std::vector<PageButtonLayer*> cards;
        PageLayer* page = closet->getPageViewManager()->getPageNode(0);
        if (!page) return cards;
        for (engine::Node* child : page->getChildren()) {
            if (auto* card = dynamic_cast<PageButtonLayer*>(child)) cards.push_back(card);
        }
        return cards;
    }

    engine::RecordingAudioBackend* recorder_ = nullptr;
    engine::RefPtr<engine::Scene> home_;
    engine::RefPtr<engine::Scene> root_;
    int updatePagesOpened_ = 0;
    Character* sharedPreview_ = nullptr;
};

} // namespace closettest
