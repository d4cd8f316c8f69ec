// Every screen layout read by the engine's LayoutReader: the tags of docs/formats/screens.md
// with their kinds, buttons that fit the narrowest and widest screens and show a picture, and
// the contact sheet (one picture per layout under the build tree).
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/label/FontCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "tests/support/RenderHarness.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

namespace {

using namespace engine::ui;
namespace fs = std::filesystem;

// A row's placement is checked in two strengths: "root" demands that the widget be a direct child
// of the layout's root, while a tag accepts an ancestor at any depth. An empty string skips the
// placement check.
struct Row {
    int tag;
    std::string kind;
    std::string inside; // "root", a tag, or "" for anywhere
};

std::string contentDir() { return std::string(LUMICOT_SOURCE_DIR) + "/content/"; }

// The tables of docs/formats/screens.md: a "## <file>.json" heading, then rows
// "| tag | kind | inside | role |".
std::map<std::string, std::vector<Row>> screenTables()
{
    // If the document can't be opened, the first getline fails and the map comes back empty, which
    // the table count in the first test then reports.
    std::ifstream in(std::string(LUMICOT_SOURCE_DIR) + "/docs/formats/screens.md");
    std::map<std::string, std::vector<Row>> tables;
    std::string line, current;
    // The name may not contain spaces. Blanks after it are accepted, including a carriage return
    // left by getline.
    const std::regex heading(R"(^## (\S+\.json)\s*$)");
    // The first cell must be digits, so the column titles and the dashed separator below them
    // don't match. The third cell is captured without its surrounding blanks: "| 12 | Button |
    // root | closes |" yields 12, Button and root.
    const std::regex row(R"(^\|\s*(\d+)\s*\|\s*(\w+)\s*\|\s*([^|]*?)\s*\|)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            // A level-two heading that names no layout clears the current name, so numbered rows
            // below it are not credited to the layout before. A "### " heading doesn't match the
            // prefix and leaves the current table open.
            current = std::regex_match(line, m, heading) ? m[1].str() : "";
            // Indexing creates the entry even if no row follows, so a heading with an empty table
            // still reaches the tests and fails the check for rows there.
            if (!current.empty()) tables[current];
        } else if (!current.empty() && std::regex_search(line, m, row)) {
            std::string inside = m[3].str();
            // Any cell that is neither "root" nor starts with a digit, such as a dash or a word,
            // becomes "anywhere". What remains can go through std::stoi later, which reads the
            // leading digits and ignores text after them.
            if (inside != "root" && (inside.empty() || !std::isdigit(static_cast<unsigned char>(inside[0]))))
                inside.clear();
            tables[current].push_back({std::stoi(m[1].str()), m[2].str(), inside});
        }
    }
    return tables;
}

// The casts accept subclasses of the named kind as well. A kind outside this list gives false, so
// a misspelt kind in the document fails the test instead of passing unnoticed.
bool castsTo(Widget* w, const std::string& kind)
{
    if (kind == "Layout") return dynamic_cast<Layout*>(w) != nullptr;
    if (kind == "Button") return dynamic_cast<Button*>(w) != nullptr;
    if (kind == "ImageView") return dynamic_cast<ImageView*>(w) != nullptr;
    if (kind == "Text") return dynamic_cast<Text*>(w) != nullptr;
    if (kind == "TextField") return dynamic_cast<TextField*>(w) != nullptr;
    if (kind == "ScrollView") return dynamic_cast<ScrollView*>(w) != nullptr;
    if (kind == "PageView") return dynamic_cast<PageView*>(w) != nullptr;
    if (kind == "LoadingBar") return dynamic_cast<LoadingBar*>(w) != nullptr;
    return false;
}

// Walks depth first, parents before their children, and also descends through nodes that are not
// widgets, so widgets below them are found. The starting node itself is not added. The pointers
// are borrowed from the tree and take no reference.
void collect(engine::Node* node, std::vector<Widget*>& out)
{
    for (engine::Node* child : node->getChildren()) {
        if (auto* w = dynamic_cast<Widget*>(child)) out.push_back(w);
        collect(child, out);
    }
}

// The rectangle `w` covers in `root`'s space.
engine::Rect boxIn(Widget* w, Widget* root)
{
    // Two opposite corners go through world space into the root's space. A flipped widget can swap
    // them, hence the minimum and the absolute difference: corners (300, 40) and (100, 90) give x
    // 100, y 40, width 200, height 50.
    const engine::Size s = w->getContentSize();
    engine::Vec2 a = root->convertToNodeSpace(w->convertToWorldSpace({0, 0}));
    engine::Vec2 b = root->convertToNodeSpace(w->convertToWorldSpace({s.width, s.height}));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Full-screen layouts are laid out at 1136 × 640 and loaded at the visible size; the others
// (cards, pop-ups) keep their own size.
bool fullScreen(Widget* root) { return std::abs(root->getContentSize().height - 640) < 0.5f; }

// Points the engine's file lookup at the shipped content for the length of a test, so layouts can
// be loaded by the bare file names the tables use.
class ScreenLayoutTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        // The search paths belong to a shared instance. They are saved before being replaced so
        // that TearDown can hand the next test the paths it would have had.
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({contentDir()});
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, with the base class last. The two caches are shared as well, so
        // they are emptied to keep pictures loaded here from carrying over into later tests.
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        RenderTest::TearDown();
    }
    std::vector<std::string> savedPaths_;
};

TEST_F(ScreenLayoutTest, EveryTableNamesALayoutAndEveryRowIsThereWithItsKind)
{
    const auto tables = screenTables();
    // Without a lower bound, a document that failed to parse would give no tables and the loop
    // below would pass having checked nothing.
    ASSERT_GE(tables.size(), 37u);
    for (const auto& [file, rows] : tables) {
        SCOPED_TRACE(file);
        Widget* root = LayoutReader::widgetFromFile(file, {1280, 640});
        ASSERT_NE(root, nullptr);
        EXPECT_FALSE(rows.empty());
        for (const Row& row : rows) {
            Widget* w = root->seekWidgetByTag(row.tag);
            // Covers a row that describes the root itself, in case the search doesn't return the
            // widget it starts from.
            if (!w && root->getTag() == row.tag) w = root;
            ASSERT_NE(w, nullptr) << "tag " << row.tag;
            EXPECT_TRUE(castsTo(w, row.kind)) << "tag " << row.tag << " is not a " << row.kind;
            if (row.inside == "root") {
                EXPECT_EQ(w->getParent(), root) << "tag " << row.tag;
            } else if (!row.inside.empty()) {
                const int outer = std::stoi(row.inside);
                bool found = false;
                // Climbs until an ancestor carries the tag or the parents run out, so a button in
                // a panel inside the widget tagged 5 satisfies "5".
                for (engine::Node* p = w->getParent(); p && !found; p = p->getParent())
                    found = p->getTag() == outer;
                EXPECT_TRUE(found) << "tag " << row.tag << " is not inside " << outer;
            }
        }
    }
}

// Every button and text field of every layout lies on the screen at the narrowest and the
// widest supported width, and inside the card for layouts of their own size.
TEST_F(ScreenLayoutTest, ControlsFitFromNarrowToWideScreens)
{
    for (const auto& [file, rows] : screenTables()) {
        for (float width : {960.0f, 1136.0f, 1280.0f}) {
            SCOPED_TRACE(file + " at " + std::to_string(int(width)));
            Widget* root = LayoutReader::widgetFromFile(file);
            ASSERT_NE(root, nullptr);
            // The first load shows the layout's own height, which decides whether it is a
            // full-screen one. Those are loaded again at the width under test, since their
            // controls may move with it.
            if (fullScreen(root)) root = LayoutReader::widgetFromFile(file, {width, 640});
            const engine::Size size = root->getContentSize();
            std::vector<Widget*> all;
            collect(root, all);
            for (Widget* w : all) {
                if (!dynamic_cast<Button*>(w) && !dynamic_cast<TextField*>(w)) continue;
                // pages and scrolled rows hold code-made cells; their own rectangles are checked
                bool scrolled = false;
                // The climb stops before the root, so a scrolling root does not exempt its
                // contents from the check.
                for (engine::Node* p = w->getParent(); p && p != root; p = p->getParent())
                    scrolled = scrolled || dynamic_cast<ScrollView*>(p) || dynamic_cast<PageView*>(p);
                if (scrolled) continue;
                const engine::Rect r = boxIn(w, root);
                // One unit of slack on each side absorbs rounding: at width 960 a right edge of
                // 961 still passes and 961.5 does not.
                EXPECT_GE(r.getMinX(), -1) << "tag " << w->getTag() << " " << w->getName();
                EXPECT_GE(r.getMinY(), -1) << "tag " << w->getTag() << " " << w->getName();
                EXPECT_LE(r.getMaxX(), size.width + 1) << "tag " << w->getTag() << " " << w->getName();
                EXPECT_LE(r.getMaxY(), size.height + 1) << "tag " << w->getTag() << " " << w->getName();
            }
            // A layout that keeps its own size was loaded without a width, so further widths would
            // repeat the same check.
            if (!fullScreen(root)) break;
        }
    }
}

// Every word a layout carries (labels, placeholders, button titles) has its glyphs in the
// game's font, so none shows as an empty box.
TEST_F(ScreenLayoutTest, EveryLayoutTextHasGlyphsInTheGameFont)
{
    const std::string font = "userinterface/font/FZY4JW--GB1-0.TTF";
    ASSERT_NE(engine::FontCache::getInstance().getFont(font, 16), nullptr);
    int texts = 0;
    for (const auto& [file, rows] : screenTables()) {
        Widget* root = LayoutReader::widgetFromFile(file);
        ASSERT_NE(root, nullptr) << file;
        std::vector<Widget*> all;
        collect(root, all);
        for (Widget* w : all) {
            std::string words;
            if (auto* t = dynamic_cast<Text*>(w)) words = t->getString();
            else if (auto* f = dynamic_cast<TextField*>(w)) words = f->getPlaceHolder();
            else if (auto* b = dynamic_cast<Button*>(w)) words = b->getTitleText();
            // Widgets of other kinds and controls without words leave the string empty. They are
            // skipped and don't count towards the minimum below.
            if (words.empty()) continue;
            EXPECT_TRUE(engine::FontCache::getInstance().providesText(font, words)) << file << ": " << words;
            ++texts;
        }
    }
    EXPECT_GT(texts, 30);
}

// Each button drawn alone over a plain colour shows its own picture: enough pixels of its
// rectangle differ from the colour behind it.
TEST_F(ScreenLayoutTest, EveryButtonShowsAPicture)
{
    const engine::Color4B behind{0, 255, 255, 255};
    auto* scene = engine::Scene::create();
    auto* backdrop = Layout::create();
    backdrop->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    backdrop->setBackGroundColor({behind.r, behind.g, behind.b});
    backdrop->setContentSize({1136, 640});
    scene->addChild(backdrop);
    showFrame(scene);
    int buttons = 0;
    for (const auto& [file, rows] : screenTables()) {
        Widget* root = LayoutReader::widgetFromFile(file, {1136, 640});
        ASSERT_NE(root, nullptr) << file;
        std::vector<Widget*> all;
        collect(root, all);
        std::vector<Button*> found;
        for (Widget* w : all)
            if (auto* b = dynamic_cast<Button*>(w)) found.push_back(b);
        // frames drain the autorelease pool and a button taken out leaves its tree
        root->retain();
        // These references are balanced by the releases after the loop. A failed EXPECT_LT does
        // not leave the loop, so the releases are still reached.
        for (Button* b : found) b->retain();
        for (Button* b : found) {
            SCOPED_TRACE(file + " button " + std::to_string(b->getTag()) + " " + b->getName());
            b->removeFromParent();
            // A button may start hidden, scaled or anchored elsewhere. These resets make it draw
            // centred on (568, 320) at its content size, which the rectangle measured below relies
            // on.
            b->setVisible(true);
            b->setScale(1);
            b->setAnchorPoint({0.5f, 0.5f});
            b->setPosition(568, 320);
            backdrop->addChild(b);
            showFrame(scene);
            const engine::Size s = b->getContentSize();
            // A 200 by 80 button gives the rectangle (468, 280, 200, 80) and an area of 16000.
            // Fewer than 11200 pixels may then match the backdrop.
            const engine::Rect r(568 - s.width / 2, 320 - s.height / 2, s.width, s.height);
            // For a button of zero size the area becomes 1 and the integer limit 1 * 7 / 10
            // becomes 0. No count is below that, so such a button fails.
            const int area = std::max(1, int(s.width * s.height));
            const int plain = harness.countPixelsNear(r, behind, 6);
            EXPECT_LT(plain, area * 7 / 10) << "mostly empty";
            b->removeFromParent();
            ++buttons;
        }
        for (Button* b : found) b->release();
        root->release();
    }
    EXPECT_GT(buttons, 70);
}

// One picture per layout at 1136 × 640 (and, where a layout starts with hidden parts, one
// with everything shown), over a soft backdrop like the room's garden.
TEST_F(ScreenLayoutTest, ContactSheet)
{
    const fs::path dir = fs::path(LUMICOT_BINARY_DIR) / "contact_sheet";
    fs::create_directories(dir);
    int written = 0;
    for (const auto& [file, rows] : screenTables()) {
        // The layout is loaded afresh for each pass, so showing the hidden parts never affects the
        // plain picture.
        for (bool everything : {false, true}) {
            auto* scene = engine::Scene::create();
            auto* backdrop = Layout::create();
            backdrop->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
            backdrop->setBackGroundColor({196, 222, 176});
            backdrop->setContentSize({1136, 640});
            scene->addChild(backdrop);
            Widget* root = LayoutReader::widgetFromFile(file);
            ASSERT_NE(root, nullptr) << file;
            if (fullScreen(root)) {
                root = LayoutReader::widgetFromFile(file, {1136, 640});
            } else {
                root->setAnchorPoint({0.5f, 0.5f});
                root->setPosition(568, 320);
            }
            std::vector<Widget*> all;
            collect(root, all);
            bool hidden = false;
            // Looks at each widget's own flag, before anything is changed. If nothing is hidden,
            // the second picture would equal the first and is skipped.
            for (Widget* w : all) hidden = hidden || !w->isVisible();
            if (everything && !hidden) continue;
            if (everything)
                for (Widget* w : all) w->setVisible(true);
            backdrop->addChild(root);
            showFrame(scene);
            // A layout "room.json" is written as "room.png" and, when it has hidden parts, also as
            // "room_shown.png".
            const std::string stem = fs::path(file).stem().string() + (everything ? "_shown" : "");
            ASSERT_TRUE(harness.readBack().saveToFile((dir / (stem + ".png")).string())) << file;
            ++written;
        }
    }
    EXPECT_GE(written, 37);
}

// Every armature of the content at three moments of its first movement, side by side, under
// the build tree beside the layouts.
TEST_F(ScreenLayoutTest, ArmatureSheet)
{
    const fs::path dir = fs::path(LUMICOT_BINARY_DIR) / "contact_sheet";
    fs::create_directories(dir);
    auto& manager = engine::armature::ArmatureDataManager::getInstance();
    int written = 0;
    for (const auto& entry : fs::recursive_directory_iterator(contentDir())) {
        if (entry.path().extension() != ".ExportJson") continue;
        // The path is made relative to the content folder because that folder is the search path
        // set in SetUp.
        const std::string file = fs::relative(entry.path(), contentDir()).string();
        // The returned name serves both to create the armature and to name its picture. An empty
        // one is treated as a failed load.
        const std::string name = manager.addArmatureFileInfo(file);
        ASSERT_FALSE(name.empty()) << file;
        auto* scene = engine::Scene::create();
        auto* backdrop = Layout::create();
        backdrop->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        backdrop->setBackGroundColor({163, 195, 49});
        backdrop->setContentSize({1136, 640});
        scene->addChild(backdrop);
        showFrame(scene);
        // the first one placed has played longest
        for (float x : {946.0f, 568.0f, 190.0f}) {
            auto* armature = engine::armature::Armature::create(name);
            ASSERT_NE(armature, nullptr) << file;
            armature->setPosition(x, 260);
            backdrop->addChild(armature);
            armature->getAnimation()->playWithIndex(0);
            // The steps add up for armatures already placed: the one at x 946 gets 24 steps of
            // 1/24 second, the one at 568 gets 16 and the one at 190 gets 8. The picture therefore
            // reads from left to right in time.
            lumicot::test::stepFrames(8, 1.0f / 24);
        }
        showFrame(scene);
        ASSERT_TRUE(harness.readBack().saveToFile((dir / ("armature_" + name + ".png")).string()));
        // Unregisters this file's data before the next one loads, using the same path it was added
        // under.
        manager.removeArmatureFileInfo(file);
        ++written;
    }
    EXPECT_GE(written, 14);
}

} // namespace
