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

// Runs each test against the committed content with a resource table built for that test. Setup
// captures the log, points the file lookup at the content folder and writes at a temporary
// directory, then builds the table, which therefore reads under those paths. Teardown drops the
// table and the caches and puts the old search paths back, so nothing read here reaches the next
// test. A test that needs the downloadable items calls the install step, which writes into the
// temporary directory and builds the table a second time.
class ContentFixture : public ::testing::Test {
protected:
    static std::string contentDir() { return std::string(LUMICOT_SOURCE_DIR) + "/content/"; }

    void SetUp() override
    {
        // The sink captures this fixture, so teardown has to reset it before the object is
        // destroyed.
        engine::setLogSink([this](const std::string& line) { logged += line + "\n"; });
        auto* files = engine::FileUtils::getInstance();
        savedSearchPaths_ = files->getSearchPaths();
        files->setSearchPaths({contentDir()});
        files->setWritablePath(temp_.path());
        // An instance left by earlier code would have been read under other paths, so it goes
        // first.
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
        // The parser copies strings into the document, so the text may die on return. A missing
        // file gives empty text, a failed parse and a null document, which callers catch with
        // IsObject.
        doc.Parse(text.c_str(), text.size());
        return doc;
    }
    static rapidjson::Document contentJson(const std::string& name) { return plainJson(contentDir() + name); }

    static std::vector<char> fileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }

    // Unpacks every served package as a finished download would, installs the served lists
    // as the local lists and reads the catalogue again. False when a package does not unpack.
    bool installServedContent()
    {
        rapidjson::Document served = contentJson("served/lists/material.json");
        if (!served.IsObject()) return false;
        for (const rapidjson::Value& e : served["decoration"].GetArray()) {
            const std::string archive = contentDir() + "served/" + e["package_url"].GetString();
            if (ResTable::getInstance()->unzipPackageData(fileBytes(archive), std::to_string(e["id"].GetInt())) != 0) {
                return false;
            }
        }
        const std::string download = ResTable::getDownloadDirectory();
        ResTable::getPackageDirectory("category", true);
        ResTable::getPackageDirectory("material", true);
        // A file stream does not create directories, so both must exist by now. Each temporary
        // stream closes at the end of its statement, which puts the list on disk before the table
        // is read again.
        std::ofstream(download + "/category/category_local.json", std::ios::binary)
            << readText(contentDir() + "served/lists/category.json");
        std::ofstream(download + "/material/material_local.json", std::ios::binary)
            << readText(contentDir() + "served/lists/material.json");
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
        return true;
    }

    std::string logged;
    testing_support::TempDirectory temp_;
    std::vector<std::string> savedSearchPaths_;
};
