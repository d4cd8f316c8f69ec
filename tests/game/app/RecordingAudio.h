// Game audio under test: temporary writable and content folders with stand-in sound files, fresh
// settings and audio singletons, and the recording backend in the audio player.
#pragma once

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "game/app/AudioEngine.h"
#include "game/app/ButtonSound.h"
#include "tests/support/TempDirectory.h"

#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Mixed into a fixture: installAudio() in its SetUp, uninstallAudio() in its TearDown.
class RecordingAudio {
protected:
    // Writes each of `sounds` into the content folder; `searchPaths` come after that folder.
    void installAudio(std::initializer_list<const char*> sounds, std::vector<std::string> searchPaths = {})
    {
        auto* files = engine::FileUtils::getInstance();
        savedWritable_ = files->getWritablePath();
        savedPaths_ = files->getSearchPaths();
        files->setWritablePath(data_.path());
        searchPaths.insert(searchPaths.begin(), content_.path());
        files->setSearchPaths(searchPaths);
        for (const char* name : sounds) std::ofstream(content_ / name) << "sound";
        engine::UserDefault::destroyInstance();
        AudioEngine::destroyInstance();
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        recorder_ = backend.get();
        engine::AudioPlayer::getInstance()->setBackend(std::move(backend));
    }
    void uninstallAudio()
    {
        AudioEngine::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::AudioPlayer::getInstance()->setBackend(nullptr);
        ButtonSound::setSilent(false);
        engine::FileUtils::getInstance()->setWritablePath(savedWritable_);
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
    }

    testing_support::TempDirectory data_, content_;
    engine::RecordingAudioBackend* recorder_ = nullptr;

private:
    std::string savedWritable_;
    std::vector<std::string> savedPaths_;
};
