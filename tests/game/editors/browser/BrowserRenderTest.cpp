// A browser page drawn on the renderer the machine picks: cards with pictures, texts, badge and
// mark, and a row of tabs; the shot goes to test-output/editor/ to be looked at.
#include "game/editors/browser/CateButton.h"
#include "game/editors/browser/PageButtonLayer.h"
#include "game/editors/browser/PageLayer.h"
#include "game/editors/browser/PageLayerDataSource.h"
#include "game/editors/browser/PageViewManager.h"

#include "engine/label/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/PageView.h"
#include "tests/support/RenderHarness.h"

#include <filesystem>

namespace {

// Draws one browser page and a row of tabs on a real renderer, saves a screenshot, then checks
// sampled pixels. A data source hands the page manager ten cards: seven filled in and three reset.
// The manager places them in the page view, and the test reads their world positions back to know
// where to sample. The data source and the pixel checks share the same page size, card order and
// background colour, so a change to one has to be carried over to the others.
const engine::Size kPage{780, 380};
const engine::Vec2 kPageOrigin{180, 60};

struct ShopSource : PageLayerDataSource {
    int numberOfColumns(int) override { return 5; }
    int numberOfRows(int) override { return 2; }
    // Five cards leave six gaps, counting both outer edges: (780 - 710) / 6, about 11.7 points.
    // The rows work the same way: (380 - 328) / 3, about 17.3. The check three points left of a
    // card relies on this gap being wider than that.
    float colsGapOfPageView(int) override { return (kPage.width - 5 * 142) / 6; }
    float rowsGapOfPageView(int) override { return (kPage.height - 2 * 164) / 3; }
    engine::Size contentSizeOfPageView(int) override { return kPage; }
    engine::Size subViewSizeOfPageView(int) override { return PageButtonLayer::kDefaultSize; }
    engine::Node* subViewAtPosition(int page, int row, int column) override
    {
        // Cards are numbered row by row through the pages, ten to a page: page 0, row 1, column 1
        // gives 5 * 1 + 1 = 6.
        const int index = 5 * (row + page * 2) + column;
        PageButtonLayer* card = PageButtonLayer::create();
        // Positions 7 to 9 still return a card, only a reset one, so the page has ten children and
        // the blank look is drawn too.
        if (index >= 7) {
            card->reset();
            return card;
        }
        static const char* const pictures[] = {"100100001.png", "100110000.png", "100120000.png", "100210001.png",
                                               "100220001.png", "100230001.png", ""};
        card->setImage(pictures[index]);
        // Card 6 has neither picture nor description, which is why the brown text count below
        // expects nothing from it.
        card->setDesc(index == 6 ? "" : "小圆桌 " + std::to_string(index + 1));
        card->setLabelTag(index == 1 ? 2 : 0);
        card->setSelected(index == 2);
        return card;
    }
};

class BrowserRenderTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        savedPaths_ = files->getSearchPaths();
        // Replaces the whole list, so pictures are looked up in the shipped content alone. The old
        // list is restored in TearDown.
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content"});
    }
    void TearDown() override
    {
        RenderTest::TearDown();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
    }
    std::vector<std::string> savedPaths_;
};

TEST_F(BrowserRenderTest, APageOfCardsUnderARowOfTabs)
{
    ASSERT_TRUE(harness.ok());
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B(40, 90, 120, 255)));
    engine::ui::PageView* view = engine::ui::PageView::create();
    view->setContentSize(kPage);
    view->setPosition(kPageOrigin);
    scene->addChild(view);
    // Declared before the manager, which is given its bare address, so the source is destroyed
    // after the local reference to the manager.
    ShopSource source;
    engine::RefPtr<PageViewManager> manager = PageViewManager::create();
    manager->setDataSource(&source);
    manager->setPageView(view);
    manager->reloadData(1);
    float x = 180;
    for (const char* title : {"推荐", "家具", "墙纸"}) {
        CateButton* tab = CateButton::create();
        tab->setAnchorPoint({0, 0.5f});
        tab->setPosition(x, 500);
        tab->setCategoryText(title);
        // True for the first tab only: x starts at exactly 180 and then moves to 293 and 406.
        tab->setSelected(x == 180);
        scene->addChild(tab);
        x += 82 + 31;
    }
    showFrame(scene.get());
    showFrame(scene.get());
    const std::string dir = std::string(LUMICOT_BINARY_DIR) + "/test-output/editor/";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(harness.renderer().saveScreenshot(dir + "browser-" + harness.renderer().getBackendName() + ".png"));

    // Has to equal the colour of the layer added to the scene first, since the checks tell card
    // from gap by it.
    const engine::Color4B sea(40, 90, 120, 255);
    PageLayer* page = manager->getPageNode(0);
    // Two rows of five. An assertion rather than an expectation, because the loop below indexes
    // ten children.
    ASSERT_EQ(page->getChildrenCount(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        auto* card = static_cast<PageButtonLayer*>(page->getChildren()[i]);
        const engine::Vec2 corner = card->convertToWorldSpace({0, 0});
        // The card is drawn over the background...
        EXPECT_FALSE(lumicot::test::near(harness.pixelAtDesign(corner.x + 71, corner.y + 20), sea, 8));
        // ...and the gap beside it is not.
        EXPECT_COLOR_NEAR(harness.pixelAtDesign(corner.x - 3, corner.y + 82), sea, 8);
        // A description is dark brown text in the lower fifth.
        const engine::Rect desc(corner.x + 5, corner.y, 132, 40);
        // Counts pixels within a tolerance of 40 of the description colour, as smoothed glyph
        // edges blend with what is behind them.
        const int brown = harness.countPixelsNear(desc, engine::Color4B(92, 58, 28, 255), 40);
        // Cards 0 to 5 were given a description; card 6 got an empty one and 7 to 9 were reset.
        if (i < 6) {
            EXPECT_GT(brown, 20);
        } else {
            EXPECT_EQ(brown, 0);
        }
    }
}

} // namespace
