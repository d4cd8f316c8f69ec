// The closet of a logged-in player through the built game against a development server process:
// items off and on, a recommended item, suits on the device and served, a served item, a
// download the server cannot answer, the too-old dialog, the save with its share panel, and a
// restart with the saved session that wears and marks the same outfit. Every tap is a script
// point the game resolves (`@widget`, `@tab`, `@card:item`); the bone regions come from a closet
// built here at the same visible size with the shipped content.
#include "tests/e2e/ServedGame.h"
#include "tests/e2e/ShotPixels.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/editors/ClosetScene.h"
#include "game/protocol/messages/KessaHouseRecords.h"
#include "server/SqliteStorage.h"
#include "tests/support/BoneRegions.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;
using e2e::LogCue;
using lumicot::test::PixelBox;

constexpr int64_t kPlayer = 10001; // 小美, female, user 2
constexpr int64_t kPlayerUid = 2;
// What she wears from the seed: served hair, a top, a skirt, shoes.
constexpr int kHair = 210100004, kTop = 210200001, kBottom = 210300002, kShoes = 210500001;
constexpr int kDefaultTop = 1002; // the female top slot's default
constexpr int kRecommendedHat = 210600002;
constexpr int kServedTop = 210200004;
constexpr int kServedDress = 210400004; // its package is taken off the server for a while
constexpr int kTooOldTop = 230200004;   // needs a newer game
constexpr int kDeviceSuit = 210700001, kServedSuit = 210700003;
// Where the server's version answer sends a player for a newer game.
constexpr const char* kUpdatePage = "https://update.lumicot.test/download";

// Where each bone the checks look at draws on the closet's stand, from a closet built here with
// the player's gender at the headless visible size.
std::map<std::string, PixelBox> standBoneRegions()
{
    std::map<std::string, PixelBox> regions;
    lumicot::test::resetDirector();
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
    testing_support::TempDirectory writable;
    files->setWritablePath(writable.path() + "/");
    ResTable::destroyInstance();
    ResTable::getInstance()->init();
    // Without a hat the hair shows on "hair_0"; a hat shows on "hat_0".
    for (const bool hat : {false, true}) {
        KessaHouse::Protocol_RoleInfo role;
        role.uid = kPlayerUid;
        role.gender = 1;
        std::vector<int> outfit = {kTop, kBottom, kShoes};
        if (hat) outfit.push_back(kRecommendedHat);
        for (int id : outfit) {
            KessaHouse::Protocol_FineryItem item;
            item.itemId = id;
            role.finery.push_back(item);
        }
        CharacterManager::destroyInstance();
        CharacterManager* manager = CharacterManager::getInstance();
        manager->setOwnUserId(role.uid);
        manager->setHasRole(true);
        manager->addRoleInfo(role);
        manager->addCharacterModel(role);
        engine::RefPtr<engine::Scene> scene(ClosetScene::createScene());
        if (!scene) continue;
        engine::Director::getInstance()->runWithScene(scene.get());
        lumicot::test::stepFrames(2);
        ClosetScene* closet = ClosetScene::fromScene(scene.get());
        if (closet && closet->getAvatar()) {
            for (const char* bone : {"chest", "pelvis", "l_foot", "hat_0", "hair_0"}) {
                if (regions.count(bone)) continue;
                if (auto box = lumicot::test::boneRegionInShot(closet->getAvatar()->getFrontArmature(), bone, 640))
                    regions[bone] = *box;
            }
        }
        scene.reset();
        lumicot::test::resetDirector();
    }
    CharacterManager::destroyInstance();
    ResTable::destroyInstance();
    engine::AutoreleasePool::getInstance().clear();
    return regions;
}

engine::RefPtr<engine::Image> shotOf(const fs::path& work, const std::string& name)
{
    engine::RefPtr<engine::Image> shot = engine::Image::create();
    if (!shot->initWithImageFile((work / "shots" / (name + ".png")).string())) return nullptr;
    return shot;
}

class ClosetPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        regions_ = standBoneRegions();
        work_ = temp_.path();
        content_ = work_ / "content";
        fs::copy(std::string(LUMICOT_SOURCE_DIR) + "/content", content_, fs::copy_options::recursive);
        server_ = std::make_unique<lumicot::test::ServerProcess>((work_ / "server").string(),
                                                                 std::vector<std::string>{"--content-dir", content_.string(), "--update-url", kUpdatePage});
        ASSERT_TRUE(server_->start());
        ASSERT_TRUE(e2e::saveDemoSession(*server_, kPlayer, work_ / "data"));
    }

    // Colour of `id` in shipped content or in what the game downloaded.
    engine::Color4B colour(int id)
    {
        auto found = lumicot::test::itemColour(id, {fs::path(LUMICOT_SOURCE_DIR) / "content", work_ / "data"});
        EXPECT_TRUE(found.has_value()) << "no picture of " << id;
        return found.value_or(engine::Color4B{0, 0, 0, 0});
    }
    // Pixels of item `id`'s colour in `bone`'s region of the stand in shot `name`.
    int onBone(const std::string& name, const std::string& bone, int id)
    {
        engine::RefPtr<engine::Image> shot = shotOf(work_, name);
        EXPECT_TRUE(shot) << name;
        const auto region = regions_.find(bone);
        EXPECT_NE(region, regions_.end()) << bone;
        if (!shot || region == regions_.end()) return -1;
        return lumicot::test::pixelsNear(*shot, region->second, colour(id), 8);
    }

    void keepShots(const std::string& folder)
    {
        const fs::path kept = fs::path(LUMICOT_BINARY_DIR) / "shots" / folder;
        fs::create_directories(kept);
        if (fs::is_directory(work_ / "shots"))
            fs::copy(work_ / "shots", kept, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        for (const char* log : {"game.log", "server.log"})
            fs::copy(work_ / log, kept / log, fs::copy_options::overwrite_existing);
    }

    // The worn list the server holds for the player (read with the server stopped).
    std::vector<int64_t> storedOutfit()
    {
        server_->stop();
        std::vector<int64_t> ids;
        {
            server::SqliteStorage storage((work_ / "server" / "lumicot.sqlite").string());
            if (auto role = storage.findRole(kPlayerUid))
                for (const auto& item : role->finery) ids.push_back(item.itemId);
        }
        EXPECT_TRUE(server_->start());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    testing_support::TempDirectory temp_;
    fs::path work_, content_;
    std::unique_ptr<lumicot::test::ServerProcess> server_;
    std::map<std::string, PixelBox> regions_;
};

const char* const kToCloset = "wait 1\ntap 568 177\nawait home 90\nwait 2\ntap @widget:15\nwait 1\ntap @widget:43\nwait 2.5\n";

TEST_F(ClosetPlayTest, DressesItemByItemAndBySuitSavesAndFindsTheOutfitAfterARestart)
{
    ASSERT_EQ(regions_.size(), 5u) << "the stand's bones were not all found";
    const fs::path packages = content_ / "served" / "packages";
    const fs::path dressPackage = packages / (std::to_string(kServedDress) + ".zip");
    ASSERT_TRUE(fs::exists(dressPackage));
    fs::rename(dressPackage, work_ / "dress.zip");
    const fs::path serverLog = work_ / "server.log";

    const auto card = [](int id) { return "tap @card:item," + std::to_string(id) + "\n"; };
    const std::string script =
        std::string(kToCloset) + "shot closet\n" +
        // The worn top: off (the default top shows) and on again.
        "tap @tab:102\nwait 0.5\nshot tops\n" + card(kTop) + "wait 1.5\nshot top_off\n" + card(kTop) +
        "wait 1.5\nshot top_on\n" +
        // A recommended hat, with the shine.
        "tap @tab:108\nwait 0.5\n" + card(kRecommendedHat) + "wait 0.2\nshot hat_shine\nwait 1.5\nshot hat_on\n" +
        // The too-old top asks for an update; staying leaves everything as it was.
        "tap @tab:102\nwait 0.5\n" + card(kTooOldTop) + "wait 0.5\nshot too_old\ntap @dialog:cancel\nwait 0.5\nshot too_old_stayed\n" + card(kTooOldTop) +
        "wait 0.5\ntap @dialog:done\nwait 0.5\nshot too_old_update\n" +
        // A served top comes down and goes on.
        card(kServedTop) + "await served-top 30\nwait 1.5\nshot served_top\n" +
        // A served dress whose package the server lacks: the failure text, nothing changes.
        "tap @tab:104\nwait 0.5\n" + card(kServedDress) + "await dress-refused 30\nwait 0.5\nshot download_failed\n" +
        "await dress-restored 30\n" +
        // Suits: 200 x 350 cards; one on the device, then a served one.
        "tap @tab:107\nwait 0.5\nshot suits\n" + card(kDeviceSuit) + "wait 2\nshot suit_device\n" + card(kServedSuit) +
        "await served-suit 30\nwait 2\nshot suit_served\n" +
        "tap @tab:104\nwait 1\nshot dresses_worn\n" +
        // Save: the share panel over the closet.
        "tap @widget:16\nawait saved 30\nwait 2\nshot saved_share\n";

    // The test puts the dress's package back once the game has been refused it.
    std::thread restorer([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (std::chrono::steady_clock::now() < until && !fs::exists(work_ / "dress-refused"))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::error_code error;
        fs::rename(work_ / "dress.zip", dressPackage, error);
        std::ofstream(work_ / "dress-restored") << "\n";
    });
    const e2e::ServedRun run = e2e::runServedGame(
        work_, *server_, "data", script,
        {LogCue{"MyRoomScene: enter", 1, "home"},
         LogCue{"/packages/" + std::to_string(kServedTop) + ".zip status=200", 1, "served-top", serverLog},
         LogCue{"/packages/" + std::to_string(kServedDress) + ".zip status=404", 1, "dress-refused", serverLog},
         LogCue{"/packages/" + std::to_string(kServedDress) + ".zip status=200", 1, "served-suit", serverLog},
         LogCue{"command=" + std::to_string(KessaHouse::C2S_UpdateRole::kCommand) + " result=0", 1, "saved", serverLog}},
        std::chrono::seconds(240), {"--audio-log", (work_ / "audio.log").string()});
    std::ofstream(work_ / "dress-refused") << "\n"; // the restorer ends however the run went
    restorer.join();
    keepShots("e2e_closet");
    ASSERT_EQ(run.status, 0) << run.log;

    // The sounds: the female greeting once the closet has come in, the shine for the hat and
    // each suit, the save button's.
    const std::string audio = e2e::readAll(work_ / "audio.log");
    const auto effects = [&](const std::string& name) { return e2e::occurrences(audio, "/" + name + "\n"); };
    EXPECT_EQ(effects("real_14.mp3"), 1u) << audio;
    EXPECT_EQ(effects("real_3.mp3"), 0u) << audio;
    EXPECT_GE(effects("shine_star.mp3"), 3u) << audio;
    EXPECT_EQ(effects("save_room.mp3"), 1u) << audio;
    // 欣然前往 opens the update page the server's version answer names: headless, a log line.
    EXPECT_EQ(e2e::occurrences(run.log, std::string("open-url ") + kUpdatePage + "\n"), 1u) << run.log;

    // The seeded outfit on the stand; the top's own colour, not the default's.
    EXPECT_GT(onBone("tops", "chest", kTop), 30);
    EXPECT_EQ(onBone("tops", "chest", kDefaultTop), 0);
    EXPECT_GT(onBone("tops", "pelvis", kBottom), 30);
    EXPECT_GT(onBone("tops", "l_foot", kShoes), 5);
    // Off: the default top in the chest's region; on again: back as before.
    EXPECT_EQ(onBone("top_off", "chest", kTop), 0);
    EXPECT_GT(onBone("top_off", "chest", kDefaultTop), 30);
    EXPECT_GT(onBone("top_on", "chest", kTop), 30);
    EXPECT_EQ(onBone("top_on", "chest", kDefaultTop), 0);
    EXPECT_GT(onBone("hat_on", "hat_0", kRecommendedHat), 20);
    // The too-old item put nothing on.
    EXPECT_GT(onBone("too_old_stayed", "chest", kTop), 30);
    EXPECT_EQ(onBone("too_old_stayed", "chest", kTooOldTop), 0);
    EXPECT_GT(onBone("too_old_update", "chest", kTop), 30) << "the update page put nothing on";
    EXPECT_GT(onBone("served_top", "chest", kServedTop), 30);
    EXPECT_EQ(onBone("served_top", "chest", kTop), 0);
    // The refused download changed nothing on the avatar.
    EXPECT_GT(onBone("download_failed", "chest", kServedTop), 30);
    EXPECT_GT(onBone("download_failed", "pelvis", kBottom), 30);
    EXPECT_EQ(onBone("download_failed", "pelvis", kServedDress), 0);
    // Each suit puts every member on, each on its bone.
    EXPECT_GT(onBone("suit_device", "chest", 210400001), 30);
    EXPECT_GT(onBone("suit_device", "l_foot", 210500002), 5);
    EXPECT_GT(onBone("suit_device", "hat_0", 210600002), 20);
    EXPECT_GT(onBone("suit_served", "chest", kServedDress), 30);
    EXPECT_GT(onBone("suit_served", "pelvis", kServedDress), 30);
    EXPECT_GT(onBone("suit_served", "l_foot", 210500002), 5);
    EXPECT_GT(onBone("suit_served", "hair_0", kHair), 20);
    EXPECT_EQ(onBone("suit_served", "chest", 210400001), 0);

    // The server keeps exactly the suit's members the avatar wears.
    const std::vector<int64_t> stored = storedOutfit();
    EXPECT_EQ(stored, (std::vector<int64_t>{210100004, 210400004, 210500002, 210800002})) << run.log;

    // A restart with the saved session: the same outfit on the stand, the same cards marked;
    // then a change, and the return asks before it leaves.
    fs::rename(work_ / "shots", work_ / "first_shots");
    const std::string again = std::string(kToCloset) + "shot closet_again\ntap @tab:104\nwait 0.5\nshot dresses_again\n" +
                              card(210400001) + "wait 1.5\nshot changed\ntap @widget:10\nwait 0.5\nshot leave_dialog\n" +
                              "tap @dialog:cancel\nwait 0.5\nshot stayed\ntap @widget:10\nwait 0.5\n" +
                              "tap @dialog:done\nawait home-again 30\nwait 2\nshot home_again\n";
    const e2e::ServedRun second =
        e2e::runServedGame(work_, *server_, "data", again,
                           {LogCue{"MyRoomScene: enter", 1, "home"}, LogCue{"MyRoomScene: enter", 2, "home-again"}});
    keepShots("e2e_closet_restart");
    ASSERT_EQ(second.status, 0) << second.log;
    EXPECT_GT(onBone("dresses_again", "chest", kServedDress), 30);
    EXPECT_GT(onBone("dresses_again", "hair_0", kHair), 20);
    {
        // The dresses' cards marked as before the restart: the grid right of the stand matches.
        auto before = engine::Image::create();
        ASSERT_TRUE(before->initWithImageFile((work_ / "first_shots" / "dresses_worn.png").string()));
        auto now = shotOf(work_, "dresses_again");
        ASSERT_TRUE(now);
        EXPECT_LT(e2e::changedPixels(*before, *now, {440, 80, 1136, 600}, 24), 200);
    }
    EXPECT_GT(onBone("changed", "chest", 210400001), 30);
    EXPECT_GT(onBone("stayed", "chest", 210400001), 30) << "取消 stays in the closet with the change";
    EXPECT_EQ(storedOutfit(), stored) << "the unsaved change never reached the server";
    // 确定 went home, where the avatar wears the saved dress, not the unsaved one.
    auto home = shotOf(work_, "home_again");
    ASSERT_TRUE(home);
    EXPECT_GT(lumicot::test::pixelsNear(*home, PixelBox{0, 0, 1136, 640}, colour(kServedDress), 8), 30);
    EXPECT_LT(lumicot::test::pixelsNear(*home, PixelBox{0, 0, 1136, 640}, colour(210400001), 8), 10);
}

} // namespace
