// The browser tests' fixture: the shipped content on the search path, a scratch writable
// directory and a fresh resource table.
#pragma once

#include "engine/platform/FileUtils.h"
#include "game/catalogue/ResTable.h"
#include "tests/game/protocol/FakeHostServices.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include <string>
#include <vector>

namespace browser_test {

// Gives browser tests a base fixture that swaps process-wide state for test state: the host
// services, the file search paths and the resource table. Set-up saves the old host and paths
// before replacing them, and tear-down puts both back. The scratch directory is listed ahead of
// the shipped content, so tests can add pictures without touching the source tree.
inline std::string contentRoot() { return std::string(LUMICOT_SOURCE_DIR) + "/content"; }

class VersionedHost : public FakeHostServices {
public:
    int getAppVersionCode() override { return 100; }
};

class BrowserTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        previousHost_ = host::services();
        host::setServices(&host_);
        auto* files = engine::FileUtils::getInstance();
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({temp_.path(), contentRoot()});
        files->setWritablePath(temp_.path());
        // Recreated only now, so that init() runs with the scratch paths and the test host already
        // in place.
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
    }
    void TearDown() override
    {
        // The base fixture is torn down first, then the table, while the test host and paths it
        // was built on are still installed.
        EngineTest::TearDown();
        ResTable::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
        host::setServices(previousHost_);
    }
    VersionedHost host_;
    host::HostServices* previousHost_ = nullptr;
    testing_support::TempDirectory temp_;
    std::vector<std::string> savedPaths_;
};

} // namespace browser_test
