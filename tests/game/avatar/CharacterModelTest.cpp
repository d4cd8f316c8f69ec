// Dressing rules of the model and the avatar node, on the real armatures and catalogue items.
#include "game/avatar/CharacterParse.h"
#include "game/avatar/DefaultDress.h"
#include "tests/game/avatar/AvatarFixture.h"

#include "engine/sprite/SpriteSheet.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using Change = CustomizeOperation::ClothChangeEntity;

constexpr int kTop = 210200001;      // chest, sleeves
constexpr int kSkirt = 210300001;    // pelvis
constexpr int kDress = 210400001;    // chest, pelvis, sleeves
constexpr int kLongHair = 210100002;
constexpr int kBeanie = 210600002;
constexpr int kShoes = 210500001;

// Remembers how often it was told and the arguments of the last call. Recorders live on the stack
// and are registered by address, so a test that registers one has to remove it before returning.
class Recorder : public CharacterModelDelegate {
public:
    void dressChanged(const FineryMap& items, bool fill) override
    {
        ++calls;
        last = items;
        lastFill = fill;
    }
    int calls = 0;
    FineryMap last;
    bool lastFill = false;
};

// The tests work at two levels. Some drive the model alone, putting its materials on with
// initPuton(); others create a Character, which dresses itself from the model, fills empty slots
// with defaults and switches displays on the armatures. shownFrame() and shownDisplay() tell what
// a bone shows, which can differ from what the model wears.
class CharacterModelTest : public AvatarFixture {};

TEST_F(CharacterModelTest, ItemsAreExclusiveByBoneAndChangesFollowTheDisplayKeys)
{
    auto m = model(1, {kTop, kSkirt});
    // No avatar exists here to dress the model, so the test puts the given materials on itself.
    m->initPuton();
    Recorder observer;
    m->addDelegate(&observer);
    // the dress names "chest" before "pelvis": the top goes first, then the skirt
    auto changes = m->tryMatetial(cloth(kDress), true);
    EXPECT_EQ(changes, (CustomizeOperation::ChangeList{{kTop, Change::kTakenOff}, {kSkirt, Change::kTakenOff},
                                                       {kDress, Change::kPutOn}}));
    // Three changes make one notification: observers hear of the finished result, not of each
    // step.
    EXPECT_EQ(observer.calls, 1);
    // One item occupies several bones, so looking up any of the dress's bones leads to the same
    // item.
    EXPECT_EQ(m->getBoneMap().at("chest")->getID(), kDress);
    EXPECT_EQ(m->getBoneMap().at("bpelvis")->getID(), kDress);
    // again: a fresh copy replaces it
    EXPECT_EQ(m->tryMatetial(cloth(kDress), false),
              (CustomizeOperation::ChangeList{{kDress, Change::kTakenOff}, {kDress, Change::kPutOn}}));
    // taking off what is not worn tells nobody
    EXPECT_TRUE(m->untryMaterial(cloth(kTop), true).empty());
    // Still one call, since the repeated put-on passed false and the take-off of an unworn top
    // changed nothing.
    EXPECT_EQ(observer.calls, 1);
    EXPECT_EQ(m->untryMaterial(cloth(kDress), true), (CustomizeOperation::ChangeList{{kDress, Change::kTakenOff}}));
    EXPECT_EQ(observer.calls, 2);
    // Freed bones leave the map altogether; no null entry stays behind.
    EXPECT_EQ(m->getBoneMap().count("chest"), 0u);
    m->removeDelegate(&observer);
}

TEST_F(CharacterModelTest, TrySuitTellsOnlyTheGivenDelegate)
{
    auto m = model(1, {kTop});
    m->initPuton();
    Recorder registered, given;
    m->addDelegate(&registered);
    // The suit brings a dress, which needs the chest, so the top worn before has to go. The whole
    // suit of three items reaches the given delegate in a single call, and the registered one
    // hears nothing.
    m->trySuit({cloth(kLongHair), cloth(kDress), cloth(kShoes)}, &given);
    EXPECT_EQ(registered.calls, 0);
    ASSERT_EQ(given.calls, 1);
    EXPECT_TRUE(given.lastFill);
    EXPECT_EQ(given.last.size(), 3u);
    EXPECT_FALSE(m->isDressPuton(cloth(kTop)));
    m->removeDelegate(&registered);
}

TEST_F(CharacterModelTest, AnObserverRemovedDuringANotificationIsNotCalled)
{
    auto m = model(1, {});
    struct Remover : CharacterModelDelegate {
        CharacterModel* model = nullptr;
        CharacterModelDelegate* other = nullptr;
        // Changes the model's list of observers while the model is going through it.
        void dressChanged(const FineryMap&, bool) override { model->removeDelegate(other); }
    } remover;
    Recorder removed;
    remover.model = m.get();
    remover.other = &removed;
    // The order of these two matters: the remover has to be told first, so that the other observer
    // is taken out before its own turn comes.
    m->addDelegate(&remover);
    m->addDelegate(&removed);
    m->tryMatetial(cloth(kTop), true);
    EXPECT_EQ(removed.calls, 0);
    m->removeDelegate(&remover);
}

TEST_F(CharacterModelTest, ClothChangedIgnoresDefaultsAndSaving)
{
    auto m = model(0, {});
    engine::RefPtr<Character> avatar = Character::create(m);
    ASSERT_TRUE(avatar);
    // dressing added the male defaults to the try set, and nothing counts as changed
    for (int id : {2001, 2002, 2003, 1000}) EXPECT_EQ(m->getTrySet().count(id), 1u) << id;
    EXPECT_FALSE(avatar->isClothChanged());
    EXPECT_TRUE(avatar->getAllTry().empty());
    // The change list names just the item that was tried on, with no entry for a default.
    auto changes = avatar->tryDress(cloth(220200001), true);
    EXPECT_EQ(changes, (CustomizeOperation::ChangeList{{220200001, Change::kPutOn}}));
    EXPECT_TRUE(avatar->isClothChanged());
    avatar->unTryDress(cloth(220200001), true);
    // Putting an item on and taking it off again counts as unchanged, so the state is compared
    // with what was saved and is not a flag that stays set.
    EXPECT_FALSE(avatar->isClothChanged());
    avatar->tryDress(cloth(220200001), true);
    avatar->saveAllTry();
    EXPECT_FALSE(avatar->isClothChanged());
    // Saving makes the present outfit the one to compare with. The item stays in the list of tried
    // items, from which the defaults are left out.
    ASSERT_EQ(avatar->getAllTry().size(), 1u);
    EXPECT_EQ(avatar->getAllTry()[0].itemId, 220200001);
}

TEST_F(CharacterModelTest, DefaultsOfEachGenderFillTheEmptySlots)
{
    struct Row {
        int gender;
        std::vector<int> defaults;
    };
    // The ids stand in the order hair, top, bottom, shoes, and the checks below index them that
    // way. The shoes, 1000, are shared by both genders.
    for (const Row& row : {Row{0, {2001, 2002, 2003, 1000}}, Row{1, {1001, 1002, 1003, 1000}}}) {
        auto m = model(row.gender, {}, 100 + row.gender);
        engine::RefPtr<Character> avatar = Character::create(m);
        ASSERT_TRUE(avatar);
        for (int id : row.defaults) EXPECT_EQ(m->getTrySet().count(id), 1u) << row.gender << " " << id;
        EXPECT_EQ(shownFrame(avatar, "chest"), std::to_string(row.defaults[1]) + "_chest.png");
        EXPECT_EQ(shownFrame(avatar, "pelvis"), std::to_string(row.defaults[2]) + "_pelvis.png");
        EXPECT_EQ(shownFrame(avatar, "l_foot"), "1000_l_foot.png");
        EXPECT_EQ(shownFrame(avatar, "r_foot"), "1000_r_foot.png");
        EXPECT_EQ(shownFrame(avatar, "hair_0"), std::to_string(row.defaults[0]) + "_hair_0.png");
    }
}

TEST_F(CharacterModelTest, HairMovesUnderAHat)
{
    auto m = model(1, {kLongHair, kBeanie});
    engine::RefPtr<Character> avatar = Character::create(m);
    ASSERT_TRUE(avatar);
    // Under a hat the same hair item is drawn through other bones: "hair_hat" in place of
    // "hair_0", and "bhair_1" in place of "bhair_0". Taking the hat off must switch both pairs
    // back, or hair would be drawn twice or not at all.
    EXPECT_EQ(shownDisplay(avatar, "hair_0"), -1);
    EXPECT_EQ(shownDisplay(avatar, "bhair_0"), -1);
    EXPECT_EQ(shownFrame(avatar, "hair_hat"), std::to_string(kLongHair) + "_hair_hat.png");
    EXPECT_EQ(shownFrame(avatar, "bhair_1"), std::to_string(kLongHair) + "_bhair_1.png");
    avatar->unTryDress(cloth(kBeanie), true);
    EXPECT_EQ(shownFrame(avatar, "hair_0"), std::to_string(kLongHair) + "_hair_0.png");
    EXPECT_EQ(shownFrame(avatar, "bhair_0"), std::to_string(kLongHair) + "_bhair_0.png");
    EXPECT_EQ(shownDisplay(avatar, "hair_hat"), -1);
    EXPECT_EQ(shownDisplay(avatar, "bhair_1"), -1);
}

TEST_F(CharacterModelTest, TakingOffLeavesHairOnlyUntilRestored)
{
    for (bool withHair : {true, false}) {
        // The second round wears no hair item, so the default hair 1001 is what must remain. It
        // uses another user id to stay apart from the first model.
        auto m = withHair ? model(1, {kLongHair, kBeanie, kDress}) : model(1, {kDress}, 7);
        engine::RefPtr<Character> avatar = Character::create(m);
        ASSERT_TRUE(avatar);
        avatar->tempTakeOffDress();
        EXPECT_TRUE(avatar->isTakeOff());
        const std::string hair = withHair ? std::to_string(kLongHair) : "1001";
        // no hat is shown, so the hair is drawn as without one
        EXPECT_EQ(shownFrame(avatar, "hair_0"), hair + "_hair_0.png") << withHair;
        for (const char* bone : {"chest", "pelvis", "hat_0", "l_foot"}) EXPECT_EQ(shownDisplay(avatar, bone), -1) << bone;
        // dressing while taken off changes the model only
        avatar->tryDress(cloth(kShoes), true);
        EXPECT_TRUE(m->isDressPuton(cloth(kShoes)));
        // The model wears the shoes while the foot bone is still empty. What was put on in the
        // meantime is held back from the armatures until the restore.
        EXPECT_EQ(shownDisplay(avatar, "l_foot"), -1);
        avatar->restoreFromTempDress();
        EXPECT_FALSE(avatar->isTakeOff());
        EXPECT_EQ(shownFrame(avatar, "chest"), std::to_string(kDress) + "_chest.png");
    }
}

TEST_F(CharacterModelTest, FacesAndExpressions)
{
    auto m = model(1, {});
    engine::RefPtr<Character> avatar = Character::create(m);
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->getExpression(), "normal");
    ASSERT_EQ(m->getFaceMaterials().count("eyes"), 1u);
    EXPECT_EQ(m->getFaceMaterials().at("eyes")->getId(), 300030000);
    ClothingMaterial* otherEyes = face(300030011);
    ASSERT_NE(otherEyes, nullptr);
    // The new part replaces the one of the same kind and the old one is handed back. A counted
    // pointer keeps it alive for the checks that follow.
    engine::RefPtr<ClothingMaterial> replaced = avatar->changeFace(otherEyes);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->getId(), 300030000);
    EXPECT_TRUE(avatar->isFaceOn(otherEyes));
    EXPECT_FALSE(avatar->isFaceOn(replaced));
    avatar->changeExpression("smile");
    EXPECT_EQ(avatar->getExpression(), "smile");
    EXPECT_GE(shownDisplay(avatar, "eyes"), 0);
    // an unknown expression changes only the head
    avatar->changeExpression("no-such-mood");
    EXPECT_EQ(avatar->getExpression(), "smile");
}

TEST_F(CharacterModelTest, HeadMapFromExpressionFile)
{
    // Without a path the packaged file is read. The "face" entry holds the image of the head bone,
    // and the other entries map face bones to images for one mood each.
    CharacterParse::HeadMap map = CharacterParse::loadFace();
    for (const char* name : {"face", "normal", "smile", "surprise", "tired", "laugh", "xiangmu", "cry", "sleep"}) {
        EXPECT_EQ(map.count(name), 1u) << name;
    }
    EXPECT_EQ(map["face"].count("bone_head"), 1u);
    EXPECT_EQ(map["normal"].size(), 4u);
    // a broken file leaves the map empty, with one line
    testing_support::TempDirectory dir;
    const std::string path = dir.path() + "/broken.json";
    // The JSON breaks off after its first key. The temporary stream is closed at the end of this
    // statement, so the text is on disk before it is parsed.
    std::ofstream(path) << "{\"faceBone\": ";
    // The log is emptied first, so the line found below must come from this load.
    logged.clear();
    EXPECT_TRUE(CharacterParse::loadFace(path).empty());
    EXPECT_NE(logged.find("broken.json"), std::string::npos);
}

TEST_F(CharacterModelTest, BadInputLogsOnceAndShowsTheDefaults)
{
    KessaHouse::Protocol_RoleInfo role;
    role.uid = 9;
    role.gender = 1;
    role.part4 = 300050000; // a mouth under the eyes' tag
    for (int id : {999999999, 123456789}) {
        KessaHouse::Protocol_FineryItem item;
        item.itemId = id;
        role.finery.push_back(item);
    }
    CharacterManager::getInstance()->addCharacterModel(role);
    // The same role is added twice, so each bad id is met twice but may be logged only once.
    CharacterManager::getInstance()->addCharacterModel(role);
    CharacterModel* m = CharacterManager::getInstance()->getModelByID(9);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->getMaterialDownload().empty());
    // The mouth id under the eyes' tag is refused: the eyes fall back to their default, and the
    // mouth keeps its own.
    EXPECT_EQ(m->getFaceMaterials().at("eyes")->getId(), 300030000);
    EXPECT_EQ(m->getFaceMaterials().at("mouth")->getId(), 300050000);
    auto count = [&](const std::string& text) {
        int n = 0;
        // The search goes on one character after each hit, so it counts every place where the text
        // occurs.
        for (std::size_t at = logged.find(text); at != std::string::npos; at = logged.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("999999999"), 1);
    EXPECT_EQ(count("123456789"), 1);
    EXPECT_EQ(count("300050000"), 1);
    // the stored record keeps what it was given
    EXPECT_EQ(CharacterManager::getInstance()->getRoleInfo(9).finery.size(), 2u);
    engine::RefPtr<Character> avatar = Character::create(m);
    ASSERT_TRUE(avatar);
    EXPECT_EQ(shownFrame(avatar, "chest"), "1002_chest.png");
}

TEST_F(CharacterModelTest, MissingExportsMakeNoAvatar)
{
    auto m = model(1, {});
    // Both steps are needed: with the armature data still cached, an avatar could be built without
    // any files, and with the files still reachable, the data could be loaded again.
    engine::FileUtils::getInstance()->setSearchPaths({"/nonexistent/"});
    engine::armature::ArmatureDataManager::getInstance().removeArmatureFileInfo("KidFront.ExportJson");
    engine::armature::ArmatureDataManager::getInstance().removeArmatureFileInfo("KidBack.ExportJson");
    engine::RefPtr<CharacterModel> bare = CharacterModel::create();
    EXPECT_EQ(Character::create(bare), nullptr);
    // A null model is refused in the same way, with a null avatar.
    EXPECT_EQ(Character::create(nullptr), nullptr);
}

} // namespace

namespace {

// The examples of docs/formats/avatar.md, in their order: display file, suit list, head images.
std::vector<std::string> documentedExamples()
{
    std::ifstream in(std::string(LUMICOT_SOURCE_DIR) + "/docs/formats/avatar.md");
    std::vector<std::string> blocks;
    std::string line, block;
    bool inside = false;
    while (std::getline(in, line)) {
        // A block opens at a line that is exactly the json fence and ends at a bare closing fence;
        // text between blocks is ignored. A block left open at the end of the file is not
        // returned.
        if (line == "```json") {
            inside = true;
            block.clear();
        } else if (inside && line == "```") {
            inside = false;
            blocks.push_back(block);
        } else if (inside) {
            block += line + "\n";
        }
    }
    return blocks;
}

TEST_F(CharacterModelTest, DocumentedExamplesLoad)
{
    const std::vector<std::string> blocks = documentedExamples();
    // If the document can't be opened the list is empty, so this check stops the test before
    // blocks are indexed.
    ASSERT_EQ(blocks.size(), 3u);
    testing_support::TempDirectory dir;
    auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the loader that gets
        // the returned path reads the complete text.
        std::ofstream(dir.path() + "/" + name) << text;
        return dir.path() + "/" + name;
    };
    FineryItem::Displays displays = CharacterParse::loadDisplays(write("display.json", blocks[0]));
    ASSERT_EQ(displays.size(), 3u);
    // Displays come back in the order of the file's key list, which the dressing rules depend on
    // when they take off conflicting items.
    EXPECT_EQ(displays[0].first, "chest");
    EXPECT_EQ(displays[1].first, "pelvis");
    EXPECT_EQ(displays[1].second.name, "210400001_pelvis.png");
    EXPECT_FLOAT_EQ(displays[0].second.transform.y, 60);
    EXPECT_EQ(CharacterParse::loadSuitList(write("suit.json", blocks[1])),
              (std::vector<int>{210100002, 210400001, 210500002, 210600002}));
    CharacterParse::HeadMap head = CharacterParse::loadFace(write("expression.json", blocks[2]));
    EXPECT_EQ(head.size(), 3u);
    EXPECT_EQ(head["face"]["bone_head"], "head.png");
    EXPECT_EQ(head["smile"]["eyes"], "eyes_smile.png");
}

TEST_F(CharacterModelTest, DisplayFileFaultsAreSkipped)
{
    testing_support::TempDirectory dir;
    const std::string path = dir.path() + "/item.json";
    // Four keys, one usable display: "chest" is valid and its repeat adds nothing, "pelvis" is a
    // number where an object is expected, and "glass" has a kind that isn't accepted.
    std::ofstream(path) << R"({"keys": "chest,pelvis,glass,chest",
        "chest": {"name": "a.png"}, "pelvis": 3, "glass": {"kind": "video", "name": "x"}})";
    logged.clear();
    FineryItem::Displays displays = CharacterParse::loadDisplays(path);
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays[0].first, "chest");
    EXPECT_NE(logged.find("glass"), std::string::npos);
    // A missing file gives an empty result from both loaders, so callers need no separate check
    // for it.
    EXPECT_TRUE(CharacterParse::loadDisplays(dir.path() + "/missing.json").empty());
    EXPECT_TRUE(CharacterParse::loadSuitList(dir.path() + "/missing.json").empty());
}

} // namespace

namespace {

TEST_F(CharacterModelTest, EveryPackagedRecordMakesAWornItemOnExistingBones)
{
    engine::RefPtr<CharacterModel> m = CharacterModel::create();
    auto front = engine::RefPtr<engine::armature::Armature>(engine::armature::Armature::create(m->getKidFrontName()));
    auto back = engine::RefPtr<engine::armature::Armature>(engine::armature::Armature::create(m->getKidBackName()));
    ASSERT_TRUE(front && back);
    // A record can turn up in the lists of more than one sex; the set makes sure that each id is
    // checked once, for clothes and faces alike.
    std::set<int> seen;
    int clothes = 0, faces = 0;
    for (int sex : {0, 1, 2}) {
        for (const auto& item : ResTable::getInstance()->getClothItems(sex)) {
            // The insert runs before the second test, so an id is marked as seen even when its
            // item isn't internal and is skipped.
            if (!seen.insert(item->getId()).second || !item->isInternal()) continue;
            // Records of category 107 are suits: their file lists member ids instead of displays.
            // Each member must be in the catalogue, and the checks on displays don't apply.
            if (item->getCategoryId() == 107) {
                for (int member : CharacterParse::loadSuitList(item->getDisplayFile())) {
                    EXPECT_TRUE(cloth(member)) << item->getId() << " member " << member;
                }
                continue;
            }
            engine::RefPtr<FineryItem> worn = FineryItem::create(item.get());
            ++clothes;
            EXPECT_FALSE(worn->getDisplays().empty()) << item->getId();
            // The frame names are read from the item's own plist, so a frame that another item
            // left in the cache can't hide a missing one.
            const auto frames = engine::spriteFrameNamesOfFile(worn->getPlistPath());
            for (const auto& [bone, display] : worn->getDisplays()) {
                // An item may have displays for both views, so a bone is enough if either armature
                // has it.
                EXPECT_TRUE(front->getBone(bone) || back->getBone(bone)) << item->getId() << " " << bone;
                EXPECT_NE(std::find(frames.begin(), frames.end(), display.name), frames.end())
                    << item->getId() << " " << display.name;
                // Searching backwards from position 0 tests for a prefix: "210400001_pelvis.png"
                // must begin with "210400001". This keeps the frame names of different items from
                // clashing.
                EXPECT_EQ(display.name.rfind(std::to_string(item->getId()), 0), 0u) << display.name;
            }
        }
        for (const auto& item : ResTable::getInstance()->getFaceItems(sex)) {
            if (!seen.insert(item->getId()).second || !item->isInternal()) continue;
            ++faces;
            engine::RefPtr<FineryItem> worn = FineryItem::create(item.get());
            EXPECT_EQ(worn->getID(), item->getId());
            const std::string part = item->getDescription();
            for (const auto& [name, images] : m->getHeadMap()) {
                for (const auto& [bone, image] : images) {
                    // A part is checked against its own bone in each mood, so an eyes item needs
                    // the eyes image of every entry that names one. A "face" part also answers for
                    // all images in the "face" entry.
                    if (bone != part && !(part == "face" && name == "face")) continue;
                    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(item->getImagePath() + image))
                        << item->getId() << " " << image;
                }
            }
        }
    }
    // An empty catalogue would pass all the loops above without a single check, so the totals have
    // a lower bound.
    EXPECT_GE(clothes, 40);
    EXPECT_GE(faces, 20);
}

} // namespace

namespace {

// Items made in code on a scratch folder: the faults a broken package brings.
class BadPackageTest : public AvatarFixture {
protected:
    // The material is marked internal and pointed at a scratch folder, so its files are looked for
    // there. The folder is joined directly with file names, which is why callers pass it with a
    // trailing slash.
    engine::RefPtr<ClothingMaterial> material(int id, const std::string& dir)
    {
        engine::RefPtr<ClothingMaterial> m = ClothingMaterial::create();
        m->setId(id);
        m->setInternal(true);
        m->setPackagePath(dir);
        return m;
    }
    static void copy(const std::string& from, const std::string& to)
    {
        // The target's folder may not exist yet, and copy_file doesn't create it.
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    }
    int count(const std::string& text) const
    {
        int n = 0;
        for (std::size_t at = logged.find(text); at != std::string::npos; at = logged.find(text, at + 1)) ++n;
        return n;
    }
    testing_support::TempDirectory dir;
};

TEST_F(BadPackageTest, EachFaultLogsOnceAndTheSlotShowsItsDefault)
{
    const std::string root = dir.path() + "/";
    // 900000001: no files at all; 900000002: a real top's display file without its atlas;
    // 900000003: a display for a bone neither view has
    auto none = material(900000001, root + "none/");
    const std::string topDir = contentDir() + "220200002/";
    // The display file is renamed to the new id, as files are found by id, and the atlas is left
    // out on purpose.
    copy(topDir + "220200002.json", root + "noatlas/900000002.json");
    auto noAtlas = material(900000002, root + "noatlas/");
    std::ofstream(root + "wing/900000003.json") << "";
    std::filesystem::create_directories(root + "wing");
    std::ofstream(root + "wing/900000003.json")
        << R"({"keys": "wing", "wing": {"name": "220200002_chest.png"}})";
    // This item gets a complete atlas, so its one fault is the bone name.
    copy(topDir + "220200002_p.png", root + "wing/900000003_p.png");
    copy(topDir + "220200002_p.plist", root + "wing/900000003_p.plist");
    auto wing = material(900000003, root + "wing/");

    auto m = model(0, {});
    m->initMaterials({none, noAtlas, wing});
    // The second round builds another avatar of the same model. It must look the same and must not
    // log the faults again.
    for (int round = 0; round < 2; ++round) {
        engine::RefPtr<Character> avatar = Character::create(m);
        ASSERT_TRUE(avatar);
        // no displays: not put on; the missing atlas: worn, its slot drawn by the default top
        EXPECT_FALSE(m->isDressPuton(none));
        EXPECT_TRUE(m->isDressPuton(noAtlas));
        EXPECT_EQ(shownFrame(avatar, "chest"), "2002_chest.png");
        // The default top is drawn but not worn: the item without an atlas still holds the chest
        // slot in the model, so the default stays out of the try set.
        EXPECT_EQ(m->getTrySet().count(2002), 0u);
        EXPECT_TRUE(m->isDressPuton(wing));
        // An item on an unknown bone takes no real slot away, so the bottom is filled by its
        // default as usual.
        EXPECT_EQ(shownFrame(avatar, "pelvis"), "2003_pelvis.png");
    }
    EXPECT_EQ(count("900000001.json"), 1);
    EXPECT_EQ(count("900000002_p.plist"), 1);
    EXPECT_EQ(count("\"wing\""), 1);
}

TEST_F(BadPackageTest, AContentRootWithoutTheDefaultFolders)
{
    const std::string root = dir.path() + "/";
    // Just the two armatures, the expression file and the shadow are copied. That is enough to
    // build an avatar, while the folders of the default clothes are absent.
    for (const char* name : {"KidFront0.png", "KidFront0.plist", "KidFront.ExportJson", "KidBack0.png",
                             "KidBack0.plist", "KidBack.ExportJson", "expression.json", "shadow.png"}) {
        copy(contentDir() + name, root + name);
    }
    engine::armature::ArmatureDataManager::getInstance().removeArmatureFileInfo("KidFront.ExportJson");
    engine::armature::ArmatureDataManager::getInstance().removeArmatureFileInfo("KidBack.ExportJson");
    engine::FileUtils::getInstance()->setSearchPaths({root});
    // Displays and atlases read by earlier tests would otherwise still be cached, and the defaults
    // would appear although their folders are gone.
    FineryItem::clearDisplayCache();
    Character::clearAtlasCache();
    engine::RefPtr<CharacterModel> m = CharacterModel::create();
    m->initMaterials({DefaultDress::createMaterial(DefaultDress::kShoes)});
    for (int round = 0; round < 2; ++round) {
        engine::RefPtr<Character> avatar = Character::create(m);
        ASSERT_TRUE(avatar);
        // The avatar is still created; its empty slots simply show nothing.
        for (const char* bone : {"chest", "pelvis", "l_foot", "hair_0"}) EXPECT_EQ(shownDisplay(avatar, bone), -1) << bone;
    }
    // The defaults for hair, top and bottom are each reported once over both rounds.
    for (const char* id : {"2001", "2002", "2003"}) EXPECT_EQ(count("default item " + std::string(id)), 1) << id;
    // The armature data now comes from the scratch folder, so it is dropped, and the next test has
    // to load its own from the content folder.
    engine::armature::ArmatureDataManager::getInstance().removeArmatureFileInfo("KidFront.ExportJson");
    engine::armature::ArmatureDataManager::getInstance().removeArmatureFileInfo("KidBack.ExportJson");
}

} // namespace
