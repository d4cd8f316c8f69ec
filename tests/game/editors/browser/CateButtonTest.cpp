// Category tabs: size and title, the selected look, custom backgrounds and the colour styles.
#include "game/editors/browser/CateButton.h"

#include "engine/render/TextureCache.h"
#include "game/app/GameFont.h"
#include "tests/game/editors/browser/BrowserFixture.h"

#include <filesystem>
#include <fstream>

namespace {

// Reads the pictures the button draws.
class ProbeButton : public CateButton {
public:
    static ProbeButton* create() { return engine::createAutoreleased<ProbeButton>(); }
    // Goes from the current picture's texture back to the key it is cached under, which the tests
    // compare with a full path. A picture without a texture gives an empty string instead of a
    // lookup on null.
    std::string drawnFile() const
    {
        const engine::ui::Picture& picture = currentPicture();
        return picture.texture ? engine::TextureCache::getInstance().getKeyForTexture(picture.texture.get()) : "";
    }
    // Highlights the tab just long enough to read its picture, then removes the highlight, so a
    // later drawnFile() sees the unpressed state again.
    std::string pressedFile()
    {
        setHighlighted(true);
        std::string file = drawnFile();
        setHighlighted(false);
        return file;
    }
};

// Turns a relative picture name into the full path found on the search paths, the form drawnFile()
// is compared in.
std::string resolved(const std::string& name) { return engine::FileUtils::getInstance()->fullPathForFilename(name); }

class CateButtonTest : public browser_test::BrowserTest {
protected:
    // Puts a copy of one shipped picture into the scratch directory under the given name. The
    // tests compare file names and not pixels, so the same image can stand for different pictures.
    // The parent directories are made first because copy_file does not create them, and it throws
    // if the target already exists.
    void picture(const std::string& name)
    {
        const std::string path = temp_.path() + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(browser_test::contentRoot() + "/userinterface/closet/myclothe_menubar.png", path);
    }
};

// A fresh tab has its own title colour, different from both the selected colour and the one left
// after deselecting, which the next test checks.
TEST_F(CateButtonTest, SizeTitleAndDefaults)
{
    engine::RefPtr<ProbeButton> tab = ProbeButton::create();
    EXPECT_EQ(tab->getContentSize(), engine::Size(82, 56));
    tab->setCategoryText("家具");
    EXPECT_EQ(tab->getTitleText(), "家具");
    EXPECT_EQ(tab->getTitleFontSize(), 24);
    EXPECT_EQ(tab->getTitleRenderer()->getFontFile(), kGameFontFile);
    EXPECT_EQ(tab->getTitleColor(), (engine::Color3B{172, 98, 32}));
    EXPECT_EQ(tab->drawnFile(), resolved(CateButton::kNormalBackground));
    EXPECT_EQ(tab->pressedFile(), resolved(CateButton::kSelectedBackground));
    EXPECT_FALSE(tab->getRingBell().empty()); // it clicks like every button
}

TEST_F(CateButtonTest, SelectedLookAndColours)
{
    engine::RefPtr<ProbeButton> tab = ProbeButton::create();
    tab->setSelectedBgImg("userinterface/deco/market_menubar_chosen.png");
    tab->setSelected(true);
    EXPECT_EQ(tab->drawnFile(), resolved("userinterface/deco/market_menubar_chosen.png"));
    EXPECT_EQ(tab->getTitleColor(), (engine::Color3B{253, 248, 226}));
    // Deselecting brings back the normal background, but the title becomes 176, 71, 24 and not the
    // 172, 98, 32 of a fresh tab.
    tab->setSelected(false);
    EXPECT_EQ(tab->drawnFile(), resolved(CateButton::kNormalBackground));
    EXPECT_EQ(tab->getTitleColor(), (engine::Color3B{176, 71, 24}));
    // An empty name is ignored by both setters: the normal background stays at its default, and
    // the selected one keeps the picture set earlier in this test.
    tab->setNormalBgImg("");
    tab->setSelectedBgImg("");
    EXPECT_EQ(tab->getNormalBgImg(), CateButton::kNormalBackground);
    EXPECT_EQ(tab->getSelectedBgImg(), "userinterface/deco/market_menubar_chosen.png");
}

TEST_F(CateButtonTest, ColourStylesLoadTheCategoryPicturesThatExist)
{
    // The pictures must exist before setCategoryID() is called, as the choice of background
    // depends on which files are found.
    picture("userinterface/category/yellow/11/n.png");
    picture("userinterface/category/yellow/11/c.png");
    picture("userinterface/category/blue/11/n.png"); // no pressed picture in blue
    struct StyleCase { int style; std::string normal, pressed; };
    // The normal and pressed pictures fall back separately: 65535 finds its blue normal picture
    // but keeps the default pressed one. Styles 0 and -1 keep both defaults, although pictures for
    // category 11 exist.
    const std::vector<StyleCase> cases = {
        {-65281, "userinterface/category/yellow/11/n.png", "userinterface/category/yellow/11/c.png"},
        {65535, "userinterface/category/blue/11/n.png", CateButton::kSelectedBackground},
        {0, CateButton::kNormalBackground, CateButton::kSelectedBackground},
        {-1, CateButton::kNormalBackground, CateButton::kSelectedBackground},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.style);
        // A new tab for each case, so a background set by one style cannot pass for the result of
        // the next.
        engine::RefPtr<ProbeButton> tab = ProbeButton::create();
        tab->setCategoryID(11, c.style);
        EXPECT_EQ(tab->getCategoryID(), 11);
        EXPECT_EQ(tab->drawnFile(), resolved(c.normal));
        EXPECT_EQ(tab->pressedFile(), resolved(c.pressed));
    }
}

} // namespace
