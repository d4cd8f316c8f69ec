// A fresh writable directory and the catalogue fixture as the only search path, per test.
#pragma once

#include "engine/platform/FileUtils.h"
#include "game/catalogue/ResTable.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* files = engine::FileUtils::getInstance();
        savedSearchPaths_ = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_FIXTURES_DIR) + "/catalogue/app"});
        files->setWritablePath(temp_.path());
        // Dropped once the new paths are in place, so that the next getInstance() builds a table
        // under them and not one left by an earlier test.
        ResTable::destroyInstance();
    }
    void TearDown() override
    {
        // Goes first, while the fixture's paths still apply; the saved ones return afterwards.
        ResTable::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths(savedSearchPaths_);
    }

    std::string writable(const std::string& name) const { return temp_ / name; }
    static void writeText(const std::string& path, const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the text is in the file on
        // return. Binary mode keeps line ends unchanged.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string readText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testing_support::TempDirectory temp_;
    std::vector<std::string> savedSearchPaths_;
};
