// The committed content/ as the only search path, a fresh writable directory, the catalogue read.
#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "game/catalogue/ResTable.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ContentFixture : public ::testing::Test {
protected:
    static std::string contentDir() { return std::string(LUMICOT_SOURCE_DIR) + "/content/"; }

    void SetUp() override
    {
        engine::setLogSink([this](const std::string& line) { logged += line + "\n"; });
        auto* files = engine::FileUtils::getInstance();
        savedSearchPaths_ = files->getSearchPaths();
        files->setSearchPaths({contentDir()});
        files->setWritablePath(temp_.path());
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
    }
    void TearDown() override
    {
        ResTable::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths(savedSearchPaths_);
        engine::AutoreleasePool::getInstance().clear();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::setLogSink(nullptr);
    }

    static std::string readText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A content file parsed as plain JSON, as the readers of the lists take it.
    static rapidjson::Document plainJson(const std::string& path)
    {
        const std::string text = readText(path);
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        return doc;
    }
    static rapidjson::Document contentJson(const std::string& name) { return plainJson(contentDir() + name); }

    std::string logged;
    testing_support::TempDirectory temp_;
    std::vector<std::string> savedSearchPaths_;
};
