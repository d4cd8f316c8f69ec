// Sprite-sheet indexes decode into frames; broken indexes fail as format errors.
#include "engine/formats/FormatError.h"
#include "engine/formats/SpriteSheetIndex.h"
#include "tests/engine/formats/DocExample.h"

#include <gtest/gtest.h>

namespace {

TEST(SpriteSheetIndexTest, DocumentedExampleDecodes)
{
    engine::SpriteSheetIndex index = engine::parseSpriteSheetIndex(testing_files::docExample("spritesheet.md"));
    EXPECT_EQ(index.texture, "KidFront0.png");
    EXPECT_EQ(index.textureSize, engine::Size(128, 64));
    // Must stop the test when the count is wrong, because the lines below index into the vector.
    ASSERT_EQ(index.frames.size(), 2u);
    EXPECT_EQ(index.frames[0].name, "head.png");
    EXPECT_EQ(index.frames[0].rect, engine::Rect(1, 1, 40, 44));
    // For this frame the source size equals the size of its rectangle, 40 by 44. The second frame
    // carries a nonzero offset and a source size of its own, so both fields are seen to be read.
    EXPECT_EQ(index.frames[0].sourceSize, engine::Size(40, 44));
    EXPECT_EQ(index.frames[1].offset, engine::Vec2(2, -1));
    EXPECT_EQ(index.frames[1].sourceSize, engine::Size(24, 16));
}

TEST(SpriteSheetIndexTest, FixtureSheetNamesItsFourColours)
{
    engine::SpriteSheetIndex index =
        engine::parseSpriteSheetIndex(testing_files::readFile(std::string(LUMICOT_FIXTURES_DIR) + "/ui/sheet.plist"));
    EXPECT_EQ(index.texture, "sheet.png");
    ASSERT_EQ(index.frames.size(), 4u);
    // Index 3 is the last of the four frames, so this check depends on the order of the decoded
    // frames as well as on their names.
    EXPECT_EQ(index.frames[3].name, "yellow.png");
}

// Wraps frame entries in an index that is otherwise valid, with a texture and a 32 by 32 atlas, so
// a failure can only come from the frames passed in.
std::string sheet(const std::string& frames)
{
    // The adjacent literals are joined into one at compile time, before the first + runs, which is
    // why no operator stands between them.
    return R"(<plist version="1.0"><dict><key>texture</key><string>a.png</string>)"
           R"(<key>width</key><integer>32</integer><key>height</key><integer>32</integer>)"
           "<key>frames</key><dict>" + frames + "</dict></dict></plist>";
}

TEST(SpriteSheetIndexTest, BrokenIndexesAreFormatErrors)
{
    // Holds only x and y, both 0. The cases add width and height themselves, so that one of them
    // can be left out or be wrong.
    const std::string rect = "<key>x</key><integer>0</integer><key>y</key><integer>0</integer>";
    // The first four cases break the outer structure, the others a single frame. Bounds are
    // checked against the atlas: a width of 40 starting at x 0 ends at 40, past the 32 the sheet
    // declares. A number given as a string element is refused even though its text is "4".
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not xml", "<plist><dict>"},
        {"no dict", "<plist></plist>"},
        {"no texture", R"(<plist><dict><key>frames</key><dict/></dict></plist>)"},
        {"no frames", R"(<plist><dict><key>texture</key><string>a.png</string></dict></plist>)"},
        {"missing height", sheet("<key>f</key><dict>" + rect + "<key>w</key><integer>4</integer></dict>")},
        {"zero width", sheet("<key>f</key><dict>" + rect +
                             "<key>w</key><integer>0</integer><key>h</key><integer>4</integer></dict>")},
        {"outside the atlas", sheet("<key>f</key><dict>" + rect +
                                    "<key>w</key><integer>40</integer><key>h</key><integer>4</integer></dict>")},
        {"text for a number", sheet("<key>f</key><dict>" + rect +
                                    "<key>w</key><string>4</string><key>h</key><integer>4</integer></dict>")},
        {"frame is not a dict", sheet("<key>f</key><string>x</string>")},
    };
    for (const auto& [what, text] : cases)
        EXPECT_THROW(engine::parseSpriteSheetIndex(text), engine::FormatError) << what;
}

} // namespace
