// The committed content as the only search path, the catalogue read, a fresh headless director.
#pragma once

#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "game/avatar/AvatarLog.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterAI.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>

// Prepares the shared state that avatar tests lean on and offers helpers to dress a character and
// read back what its bones show. SetUp points the file search at the committed content before it
// reads the catalogue, then empties the caches and managers that could carry over from an earlier
// test. A test builds a model by user id, gets a Character for it, and asks the shown helpers
// about single bones. TearDown releases the avatar objects before the catalogue they were built
// from.
class AvatarFixture : public ::testing::Test {
protected:
    static std::string contentDir() { return std::string(LUMICOT_SOURCE_DIR) + "/content/"; }

    void SetUp() override
    {
        lumicot::test::resetDirector();
        // The sink captures this fixture, so TearDown must remove it before the fixture is
        // destroyed.
        engine::setLogSink([this](const std::string& line) { logged += line + "\n"; });
        auto* files = engine::FileUtils::getInstance();
        savedSearchPaths_ = files->getSearchPaths();
        files->setSearchPaths({contentDir()});
        files->setWritablePath(temp_.path());
        // A table left by another test may have been read from other folders, so it is dropped and
        // read again.
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
        avatar::resetFaultLog();
        FineryItem::clearDisplayCache();
        Character::clearAtlasCache();
        CharacterAI::destroyInstance();
        CharacterManager::destroyInstance();
    }
    void TearDown() override
    {
        CharacterAI::destroyInstance();
        CharacterManager::destroyInstance();
        lumicot::test::resetDirector();
        ResTable::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths(savedSearchPaths_);
        // Frees autoreleased objects now rather than during the next test. The log sink is still
        // in place, so messages from their destruction are caught too.
        engine::AutoreleasePool::getInstance().clear();
        engine::setLogSink(nullptr);
    }

    static ClothingMaterial* cloth(int id) { return ResTable::getInstance()->getClothItemById(id); }
    static ClothingMaterial* face(int id) { return ResTable::getInstance()->getFaceItemById(id); }

    // A model of the given gender wearing `ids` (catalogue items), with the default face.
    engine::RefPtr<CharacterModel> model(int gender, const std::vector<int>& ids, int64_t uid = 42)
    {
        KessaHouse::Protocol_RoleInfo role;
        role.uid = uid;
        role.gender = static_cast<int8_t>(gender);
        for (int id : ids) {
            KessaHouse::Protocol_FineryItem item;
            // Only the item id is filled in; the other fields keep their defaults.
            item.itemId = id;
            role.finery.push_back(item);
        }
        CharacterManager::getInstance()->addCharacterModel(role);
        // The manager files the model under the role's uid, so a test that needs two characters
        // should pass different ids.
        return CharacterManager::getInstance()->getModelByID(uid);
    }

    // Looks in the front armature first, then in the back one. The result -2 means that neither
    // has the bone, while other negative values come from the bone itself and mean that nothing is
    // shown.
    static int shownDisplay(Character* avatar, const std::string& bone)
    {
        engine::armature::Bone* b = avatar->getFrontArmature()->getBone(bone);
        if (!b) b = avatar->getBackArmature()->getBone(bone);
        return b ? b->getCurrentDisplayIndex() : -2;
    }
    // The frame name shown on a bone ("" when none).
    static std::string shownFrame(Character* avatar, const std::string& bone)
    {
        engine::armature::Bone* b = avatar->getFrontArmature()->getBone(bone);
        if (!b) b = avatar->getBackArmature()->getBone(bone);
        if (!b || b->getCurrentDisplayIndex() < 0) return "";
        auto data = b->getDisplayData(b->getCurrentDisplayIndex());
        // A display without data has no frame name, and "(node)" keeps it apart from a bone that
        // shows nothing.
        return data ? data->name : "(node)";
    }

    std::string logged;

private:
    testing_support::TempDirectory temp_;
    std::vector<std::string> savedSearchPaths_;
};
