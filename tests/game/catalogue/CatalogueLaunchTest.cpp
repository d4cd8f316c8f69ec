// The launch handler reaches the catalogue through its hooks once they are installed.
#include "game/app/AppDelegate.h"
#include "game/app/LaunchHooks.h"
#include "game/catalogue/CatalogueLaunch.h"
#include "host/HostServices.h"
#include "tests/game/catalogue/CatalogueFixture.h"


namespace {


class CatalogueLaunchTest : public CatalogueFixture {
protected:
    void TearDown() override
    {
        resetLaunchHooks();
        CatalogueFixture::TearDown();
    }
};

TEST_F(CatalogueLaunchTest, InstalledHooksReadyTheResourceTable)
{
    ASSERT_TRUE(ResTable::getInstance()->getCategoryRoomItems().empty());
    installCatalogueLaunchHooks();
    launchHooks().initResourceTable();
    EXPECT_FALSE(ResTable::getInstance()->getCategoryRoomItems().empty());
}

TEST_F(CatalogueLaunchTest, ResourceFoldersComeFromTheHostThroughFileTool)
{
    host::HostServices* saved = host::services();
    host::setServices(nullptr);
    installCatalogueLaunchHooks();
    // Without a host there are no packaged folders: the search paths stay as they were.
    EXPECT_TRUE(launchHooks().resourceDirectories().empty());
    AppDelegate app;
    auto before = engine::FileUtils::getInstance()->getSearchPaths();
    app.setResourceSearchPath();
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(), before);
    host::setServices(saved);
}

} // namespace
