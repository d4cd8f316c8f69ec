// The screens' armatures, fixed pictures, sounds and task table, as the engine and SDL_mixer
// read them from the committed content.
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/support/EngineTest.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

using namespace engine::armature;

// Proves that the assets which screens ask for by name can be found, decoded and used through the
// engine's own loaders. The fixture makes the content folder the only search path, and the tests
// walk fixed tables of armatures, pictures and sounds, so a new asset is covered by adding it to
// its table. Armatures are played in a running scene, and sounds are decoded by SDL_mixer. The
// last test joins the task table to the rooms listed in the content, counting the sprites each
// task would find.
std::string contentDir() { return std::string(LUMICOT_SOURCE_DIR) + "/content/"; }

// Reads straight from the content folder, past the search paths. A missing or malformed file
// leaves a null document, since a failed parse sets no value, so callers test IsObject where it
// matters.
rapidjson::Document readJson(const std::string& path)
{
    std::ifstream in(contentDir() + path, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    return doc;
}

// The content folder as the desktop host installs it: its only search path, tried with the
// resolution folder first.
class ScreenAssetsTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        savedPaths_ = files->getSearchPaths();
        savedOrder_ = files->getSearchResolutionsOrder();
        files->setSearchPaths({contentDir()});
        // The empty entry stands for the folder itself, so a file is found there when the
        // resolution folder has no copy.
        files->setSearchResolutionsOrder({"1136x640", ""});
    }
    void TearDown() override
    {
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths(savedPaths_);
        files->setSearchResolutionsOrder(savedOrder_);
        // Frames and textures loaded through these paths are dropped so that a later test does not
        // get them from the caches.
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        EngineTest::TearDown();
    }
    std::vector<std::string> savedPaths_, savedOrder_;
};

// One row of the armature table: the file to load, the name it must register, the bones that must
// exist and how its first movement ends.
struct ArmatureCase {
    const char* exportFile;
    const char* name;
    std::vector<const char*> bones; // bones the code addresses
    bool playsOnce;                 // its first movement must end with a complete event
};

const ArmatureCase kArmatures[] = {
    {"RoomLoading/RoomLoading.ExportJson", "RoomLoading", {}, false},
    {"XianGuangLoading/XianGuangLoading.ExportJson", "XianGuangLoading", {}, false},
    {"Animation/IndexRoomBoyAnimation1/IndexRoomBoyAnimation1.ExportJson", "IndexRoomBoyAnimation1", {}, false},
    {"Animation/IndexRoomDecoAnimation/IndexRoomDecoAnimation.ExportJson", "IndexRoomDecoAnimation", {}, false},
    {"Animation/IndexRoomClosetMale/IndexRoomClosetMale.ExportJson", "IndexRoomClosetMale", {}, false},
    {"Animation/IndexRoomClosetFemale/IndexRoomClosetFemale.ExportJson", "IndexRoomClosetFemale", {}, false},
    {"Animation/IndexRoomRandom/IndexRoomRandom.ExportJson", "IndexRoomRandom", {}, false},
    {"Animation/IndexRoomCheckIn/IndexRoomCheckIn.ExportJson", "IndexRoomCheckIn", {}, false},
    {"Animation/IndexDecoAddAnimation/IndexDecoAddAnimation.ExportJson", "IndexDecoAddAnimation", {}, false},
    {"Animation/BonusGiftAnimation/BonusGiftAnimation.ExportJson", "BonusGiftAnimation", {}, true},
    {"Animation/ClothSingleAnimation/ClothSingleAnimation.ExportJson", "ClothSingleAnimation", {}, true},
    {"Animation/LoginLogoAnimation/LoginLogoAnimation.ExportJson", "LoginLogoAnimation", {}, true},
    {"TaskBubble.ExportJson", "TaskBubble", {"taskShow"}, false},
    {"TaskReward.ExportJson", "TaskReward", {"shine", "reward"}, true},
};

TEST_F(ScreenAssetsTest, EveryArmatureLoadsWithItsBonesAndPlays)
{
    auto& manager = ArmatureDataManager::getInstance();
    for (const ArmatureCase& c : kArmatures) {
        SCOPED_TRACE(c.exportFile);
        // Loading returns the registered name, which must be the one the rest of the loop uses to
        // find the data and create the armature.
        ASSERT_EQ(manager.addArmatureFileInfo(c.exportFile), c.name);
        auto data = manager.getArmatureData(c.name);
        ASSERT_TRUE(data);
        ASSERT_FALSE(data->movements.empty());
        // The exported loop flag has to agree with the table, apart from how the test itself plays
        // the movement below.
        EXPECT_EQ(data->movements[0].loop, !c.playsOnce);
        // A missing bone has a negative index. Rows with no bones skip this check.
        for (const char* bone : c.bones) EXPECT_GE(data->boneIndex(bone), 0) << bone;

        auto* scene = engine::Scene::create();
        // Stepping frames advances the running scene, so the armature has to be attached to it to
        // animate at all.
        engine::Director::getInstance()->runWithScene(scene);
        Armature* armature = Armature::create(c.name);
        ASSERT_NE(armature, nullptr);
        scene->addChild(armature);
        std::vector<MovementEventType> events;
        // The callback writes into a vector local to this pass of the loop, so the armature must
        // not play on after the pass ends. The director is reset at its end.
        armature->getAnimation()->setMovementEventCallFunc(
            [&](Armature*, MovementEventType type, const std::string&) { events.push_back(type); });
        // The last argument is the loop choice, 0 for once and 1 for repeating, matching the flag
        // checked above.
        armature->getAnimation()->playWithIndex(0, -1, c.playsOnce ? 0 : 1);
        // something to show soon after the start (some draw themselves from nothing)
        lumicot::test::stepFrames(24, 1.0f / 24);
        EXPECT_GT(armature->getBoneBoundingBox().size.width, 10);
        // Another nine seconds, ten in total, so a movement that plays once has time to finish and
        // a looping one to come round.
        lumicot::test::stepFrames(216, 1.0f / 24);
        const bool completed = std::find(events.begin(), events.end(), MovementEventType::COMPLETE) != events.end();
        // Checked both ways: a single movement must report completion, and a looping one must
        // never do so but report the end of a loop instead.
        EXPECT_EQ(completed, c.playsOnce);
        if (!c.playsOnce) {
            EXPECT_NE(std::find(events.begin(), events.end(), MovementEventType::LOOP_COMPLETE), events.end());
        }
        // Unloads the armature's data before the next row, so that each file is tested on its own.
        manager.removeArmatureFileInfo(c.exportFile);
        lumicot::test::resetDirector();
    }
}

// The names the screens load by name, found where the host looks and decodable.
const char* const kPictures[] = {
    "shadow.png", "garden.png", "floorDown@2x.png", "floorOrigin.png", "floorCurrent.png", "floorWrong.png",
    "wallLeftOrigin.png", "wallLeftCurrent.png", "wallLeftWrong.png", "wallRightOrigin.png", "wallRightCurrent.png",
    "wallRightWrong.png", "circle1@2x.png", "circle2@2x.png", "circle3@2x.png", "edit_cancel@2x.png",
    "edit_cancel_b@2x.png", "edit_confirm@2x.png", "edit_confirm_b@2x.png", "edit_rotate@2x.png",
    "edit_rotate_b@2x.png", "edit_rotate_fail@2x.png", "edit_rotate_fail_b@2x.png", "edit_move@2x.png",
    "edit_move_b@2x.png", "zhuangxiu_taozhuang_save_a.png", "zhuangxiu_taozhuang_save_b.png",
    "zhuangxiu_taozhuang_cancle_a.png", "zhuangxiu_taozhuang_cancle_b.png", "zhuangxiu_taozhuang_preview_title.png",
    "zhuangxiu_taozhuang_instruction.png", "kessa_head.jpg", "xiaoxi_portrait_overmask_android.png",
    "loadingbig_number.png", "loadingbig_symbol.png", "TaskBubble0.png", "TaskReward0.png",
    "LoadingBar/loadingbig_progress_bg.png", "LoadingBar/loadingbig_progress.png", "RoomLoading/RoomLoading0.png",
    "RoomLoading/RoomLoading1.png", "XianGuangLoading/XianGuangLoading0.png",
    "Animation/IndexRoomBoyAnimation1/IndexRoomBoyAnimation10.png",
    "Animation/IndexRoomDecoAnimation/IndexRoomDecoAnimation0.png",
    "Animation/IndexRoomClosetMale/IndexRoomClosetMale0.png",
    "Animation/IndexRoomClosetFemale/IndexRoomClosetFemale0.png", "Animation/IndexRoomRandom/IndexRoomRandom0.png",
    "Animation/IndexRoomCheckIn/IndexRoomCheckIn0.png", "Animation/IndexDecoAddAnimation/IndexDecoAddAnimation0.png",
    "Animation/BonusGiftAnimation/BonusGiftAnimation0.png", "Animation/ClothSingleAnimation/ClothSingleAnimation0.png",
    "Animation/LoginLogoAnimation/LoginLogoAnimation0.png",
    "userinterface/loadingsmall.png", "userinterface/toast_icon_done.png", "userinterface/toast_icon_attention.png",
    "userinterface/toast_darkbg.png", "userinterface/xiaoxi_huifang_a.png", "userinterface/xiaoxi_huifang_b.png",
    "userinterface/xiaoxi_chakan_a.png", "userinterface/xiaoxi_chakan_b.png", "userinterface/xiaoxi_gift_get_a.png",
    "userinterface/xiaoxi_gift_get_b.png", "userinterface/default_avatar_girl.png",
    "userinterface/default_avatar_boy.png", "userinterface/bonus_bglight.png", "userinterface/bonus_10.png",
    "userinterface/back_a.png", "userinterface/back_b.png", "userinterface/qiandao_fabu_bg.png",
    "userinterface/qiandao_fabu_kessapicture_bg_girl.png", "userinterface/qiandao_fabu_kessapicture_bg_boy.png",
    "userinterface/qiandao_fabu_kessapicture_overlay.png", "userinterface/qiandao_fabu_succeed_star_left.png",
    "userinterface/qiandao_fabu_succeed_star_right.png", "userinterface/sharehouse_kessapic_overlay.png",
    "userinterface/xiaoxi_background.png", "userinterface/home/myhome_clothe_boy_a.png",
    "userinterface/home/myhome_clothe_boy_b.png", "userinterface/home/myhome_liuyan_notif_bg.png",
    "userinterface/kessa/face_icon_smile.png", "userinterface/kessa/face_icon_er.png",
    "userinterface/kessa/face_icon_tired.png", "userinterface/kessa/face_icon_happy.png",
    "userinterface/kessa/face_icon_yami.png", "userinterface/kessa/face_icon_cry.png",
    "userinterface/bonus/bonus_detail_itemsbg.png", "userinterface/launch/login_input_default.png",
    "userinterface/deco/zhuangxiu_meuubar_back_a.png", "userinterface/deco/zhuangxiu_meuubar_back_b.png",
    "userinterface/deco/market_menubar_chosen.png", "userinterface/deco/zhuangxiu_menubar_divideline.png",
    "userinterface/deco/myclothe_card_gift.png", "userinterface/closet/myclothe_menubar.png",
    "userinterface/closet/myclothe_menubar_2.png", "userinterface/closet/myclothe_menubar_normal.png",
    "userinterface/closet/myclothe_menubar_chosen.png", "userinterface/closet/myclothe_menubar_boy_chosen.png",
    "userinterface/closet/myclothe_staff_default.png", "userinterface/closet/myclothe_staff_loadfail.png",
    "userinterface/closet/myclothe_board_card_chosen.png", "userinterface/closet/myclothe_board_chosen.png",
    "userinterface/closet/myclothe_board_card_boy_chosen.png", "userinterface/closet/myclothe_board_boy_chosen.png",
    "userinterface/closet/myclothe_save_a.png", "userinterface/closet/myclothe_save_b.png",
    "userinterface/closet/myclothe_board.png", "userinterface/create/creat01_bg.png",
    "userinterface/create/creat01_ground.png", "userinterface/create/creat01_bgstaff_1.png",
    "userinterface/create/creat01_bgstaff_2.png", "userinterface/create/creat01_bgstaff_3.png",
    "userinterface/create/creat01_text.png", "userinterface/create/creat01_title.png",
    "userinterface/create/creat_title_bglight.png", "userinterface/create/qiandao_submit_a.png",
    "userinterface/create/qiandao_submit_b.png", "userinterface/create/n_boy_sample.png",
    "userinterface/create/n_girl_sample.png", "userinterface/create/creat02_random_a.png",
    "userinterface/create/creat02_random_b.png", "userinterface/create/creat02_personality_a.png",
    "userinterface/create/creat02_personality_b.png", "userinterface/create/creat03_title.png",
    "userinterface/create/creat03_ground_shadow.png", "userinterface/create/creat04_title.png",
    "userinterface/create/creat04_text.png", "userinterface/create/creat04_light_left.png",
    "userinterface/create/creat04_light_base.png", "userinterface/create/creat04_light_mid.png",
    "userinterface/create/creat04_light_right.png", "userinterface/create/creat04_house.png",
    "userinterface/setting/setting_title.png", "userinterface/setting/setting_huanzhuang_girl_a.png",
    "userinterface/setting/setting_huanzhuang_girl_b.png", "userinterface/setting/setting_logoff_a.png",
    "userinterface/setting/setting_logoff_b.png", "userinterface/setting/setting_on_a.png",
    "userinterface/setting/setting_on_b.png", "userinterface/setting/setting_off_a.png",
    "userinterface/setting/setting_off_b.png", "userinterface/setting/setting_advise_a.png",
    "userinterface/setting/setting_advise_b.png", "userinterface/setting/setting_updatecheck_a.png",
    "userinterface/setting/setting_updatecheck_b.png", "userinterface/setting/setting_advise_title.png",
    "userinterface/setting/setting_advise_textbg.png",
};

TEST_F(ScreenAssetsTest, EveryFixedPictureResolvesAndDecodes)
{
    auto* files = engine::FileUtils::getInstance();
    for (const char* name : kPictures) {
        SCOPED_TRACE(name);
        // An empty path means that no search path and resolution folder together hold the name.
        const std::string path = files->fullPathForFilename(name);
        ASSERT_FALSE(path.empty());
        engine::RefPtr<engine::Image> image(engine::Image::create());
        // Decoding goes through the image class alone, so the picture is read without making a
        // texture of it.
        ASSERT_TRUE(image->initWithImageFile(path));
        EXPECT_GT(image->getWidth(), 0);
    }
    // fixed sizes the code relies on
    const std::map<std::string, std::pair<int, int>> sizes = {
        {"loadingbig_number.png", {240, 38}}, {"userinterface/toast_darkbg.png", {137, 102}},
        {"userinterface/home/myhome_liuyan_notif_bg.png", {46, 46}}, {"circle1@2x.png", {236, 236}},
        {"circle2@2x.png", {316, 316}}, {"circle3@2x.png", {434, 434}},
        {"userinterface/closet/myclothe_menubar_normal.png", {82, 56}},
        {"userinterface/bonus/bonus_detail_itemsbg.png", {118, 118}},
    };
    // A picture of another size would still decode above, so these are compared to the pixel,
    // width first.
    for (const auto& [name, size] : sizes) {
        engine::RefPtr<engine::Image> image(engine::Image::create());
        ASSERT_TRUE(image->initWithImageFile(files->fullPathForFilename(name))) << name;
        EXPECT_EQ(image->getWidth(), size.first) << name;
        EXPECT_EQ(image->getHeight(), size.second) << name;
    }
}

// Names must not repeat in this table, because the number of distinct sounds is later compared
// with its length.
const char* const kSounds[] = {
    "FX_click_st.mp3", "FX_visit_random_st.mp3", "effect_walk.mp3", "fx_av_jump.mp3", "ui12_message.mp3",
    "ui14_mail.mp3", "ui13_signin.mp3", "ui15_friend.mp3", "ui16_knock.mp3", "ui17_makeup.mp3", "ui18_dressup.mp3",
    "ui19_build.mp3", "ui11_setup.mp3", "ui21_kiss.mp3", "ui24_buy.mp3", "save_room.mp3", "shine_star.mp3",
    "FX_delete_st.mp3", "fx_cell.mp3", "ui13_signin_ok.mp3", "real_1.mp3", "real_2.mp3", "real_3.mp3", "real_4.mp3",
    "real_5.mp3", "real_6.mp3", "real_7.mp3", "real_8.mp3", "real_9.mp3", "real_10.mp3", "real_11.mp3",
    "real_13.mp3", "real_14.mp3", "real_15.mp3", "real_16.mp3", "real_17.mp3", "real_18.mp3", "real_19.mp3",
    "real_20.mp3", "real_21.mp3", "real_22.mp3",
};

TEST_F(ScreenAssetsTest, EverySoundPlaysWithSdlMixerForAShortWhile)
{
    // Audio is started here and not in the fixture, as only this test needs it. The shutdown at
    // the end runs in the reverse order.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Asks what was really opened, which can differ from the request. The chunk lengths below are
    // only right with these values.
    Mix_QuerySpec(&frequency, &format, &channels);
    // The bit size is part of the format value: 16 bits give 2 bytes for each sample.
    const int bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
    std::set<std::string> distinct;
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(name);
        ASSERT_FALSE(path.empty());
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        ASSERT_NE(music, nullptr) << Mix_GetError();
        // The duration is negative when the mixer cannot tell it, so the lower bound also catches
        // that.
        const double seconds = Mix_MusicDuration(music);
        EXPECT_GE(seconds, 0.05);
        EXPECT_LE(seconds, 3.0);
        Mix_FreeMusic(music);
        // effects are played as chunks: decoded whole, with sound in them
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        // At 44100 Hz with 2 channels and 2 bytes a sample, one second is 176400 bytes, so a chunk
        // of 88200 bytes lasts 0.5 seconds.
        const double chunkSeconds = double(chunk->alen) / (frequency * channels * bytesPerSample);
        EXPECT_GE(chunkSeconds, 0.05);
        // Slightly wider than the limit of 3.0 for the music duration, leaving room for a decoded
        // length that differs a little from the stated one.
        EXPECT_LE(chunkSeconds, 3.2);
        int loud = 0;
        const auto* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
        // Counts samples, not moments, so a loud point in both stereo channels adds 2. The level
        // 3000 is about 9 percent of the 16-bit range, which keeps silence and faint noise from
        // passing.
        for (Uint32 i = 0; i < chunk->alen / 2; ++i) loud += std::abs(samples[i]) > 3000;
        EXPECT_GT(loud, 50);
        // Keeps the decoded bytes themselves, so two files with different names but the same sound
        // collapse into one entry. The copy has to be made before the chunk is freed.
        distinct.insert(std::string(reinterpret_cast<const char*>(chunk->abuf), chunk->alen));
        Mix_FreeChunk(chunk);
    }
    // the voice lines of the two genders and the effects are all different sounds
    EXPECT_EQ(distinct.size(), std::size(kSounds));
    // All chunks and music are freed by now, as they have to be before the mixer closes.
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The rooms the development server seeds: the starter room and the suits.
std::vector<std::vector<int>> seededRooms()
{
    std::vector<std::vector<int>> rooms;
    // Collects ids in list order and keeps repeats, because a room with three equal items must
    // count as three matches.
    auto ids = [](const rapidjson::Value& list) {
        std::vector<int> out;
        for (const auto& item : list.GetArray()) out.push_back(item["id"].GetInt());
        return out;
    };
    // The parsed document is a temporary that lives until the end of this statement. That is
    // enough, since the ids are copied out as numbers.
    rooms.push_back(ids(readJson("visit_room.json")["female"]["furniture"]));
    rapidjson::Document material = readJson("material.json");
    for (const auto& e : material["decoration"].GetArray()) {
        if (e["category_id"].GetInt() != 10) continue;
        // Each suit has a folder and a file named after its id: id 123 is read from 123/123.json.
        const std::string id = std::to_string(e["id"].GetInt());
        rooms.push_back(ids(readJson(id + "/" + id + ".json")["decoration"]));
    }
    return rooms;
}

// Each task's objects find what the room code looks for in at least one seeded room.
TEST_F(ScreenAssetsTest, TaskScriptsMatchTheSeededRooms)
{
    rapidjson::Document tasks = readJson("Task.json");
    ASSERT_TRUE(tasks.IsObject());
    const auto rooms = seededRooms();
    // The starter room is always added, so this demands at least one suit as well.
    ASSERT_GE(rooms.size(), 2u);
    // decoration id -> (category, bubble id)
    std::map<int, std::pair<int, int>> records;
    for (const auto& room : rooms)
        for (int id : room) {
            // The same item can stand in several rooms or several times in one, so its record is
            // read only once.
            if (records.count(id)) continue;
            const std::string s = std::to_string(id);
            rapidjson::Document r = readJson(s + "/" + s + ".json");
            // A record without a bubble id gets 0, which matches none of the tasks numbered from
            // 1.
            records[id] = {r["category_id"].GetInt(), r.HasMember("bubble_id") ? r["bubble_id"].GetInt() : 0};
        }
    std::set<int> ids;
    std::set<std::string> rules;
    for (const auto& task : tasks["task"].GetArray()) {
        const int id = task["id"].GetInt();
        SCOPED_TRACE("task " + std::to_string(id));
        ids.insert(id);
        for (const auto& o : task["action"]["objects"].GetArray()) {
            const int object = o["object_id"].GetInt(), category = o["category_id"].GetInt();
            const std::string rule = o["bubble_rule"].GetString();
            // The script names the bubble without its extension, so it is added for the lookup.
            EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(std::string(o["bubble"].GetString()) + ".png"));
            size_t best = 0; // the most matching sprites in one room
            for (const auto& room : rooms) {
                size_t n = 0;
                for (int item : room) {
                    // Every id in the rooms was entered above, so this lookup does not add an
                    // empty record.
                    const auto [itemCategory, bubble] = records[item];
                    // Each comparison adds 1 or 0. A given object id wins over the category under
                    // the rule "all": in a room with items 5, 5 and 8, object 5 gives 2. Under
                    // "one" the category only has to be set, and the match is made between the
                    // item's bubble id and the task's id.
                    if (rule == "all" && object > 0) n += item == object;
                    else if (rule == "all" && category > 0) n += itemCategory == category;
                    else if (rule == "one" && category > 0) n += bubble == id;
                }
                // Takes the best single room and not the sum, since a task is played inside one
                // room.
                best = std::max(best, n);
            }
            // Object 1 under the rule "one" means the avatar of the owner and not a piece of
            // furniture, so no room has to contain a match.
            if (rule == "one" && object == 1) {
                rules.insert("owner");
                continue;
            }
            // Records which form the script used, with an object id again taking precedence over a
            // category.
            rules.insert(rule + (object > 0 ? " id" : " category"));
            // Task 7 needs three matching sprites in the same room; one is enough for the others.
            EXPECT_GE(best, id == 7 ? 3u : 1u);
        }
        for (const auto& a : task["action"]["animations"].GetArray()) {
            // An animation can only address one of two actors, and its repeat count must be a
            // number.
            const std::string which = a["which"].GetString();
            EXPECT_TRUE(which == "me" || which == "friend");
            EXPECT_TRUE(a["times"].IsNumber());
        }
    }
    // Tasks 1 to 7 have to be present. Further tasks are allowed and go through the same checks
    // above.
    for (int id = 1; id <= 7; ++id) EXPECT_TRUE(ids.count(id)) << id;
    // An exact comparison: each of the four forms must occur, and a fifth, such as "one id" for an
    // object other than 1, fails the test.
    EXPECT_EQ(rules, (std::set<std::string>{"owner", "one category", "all id", "all category"}));
    // task 1 is the one on the owner's avatar
    EXPECT_EQ(tasks["task"][0]["action"]["objects"][0]["object_id"].GetInt(), 1);
}

} // namespace
