// Armature exports and stand-alone display records decode; broken exports fail as format errors.
#include "engine/armature/ArmatureData.h"
#include "engine/formats/FormatError.h"
#include "tests/engine/formats/DocExample.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::armature;

// These tests feed JSON text to the two armature parsers and check the decoded fields, the
// transform arithmetic and the refusal of bad input. Valid documents come from the format's
// documentation and from a fixture file, while broken ones are assembled in place from small
// string builders, mostly with one fault each. Every refusal must arrive as a FormatError, so
// another exception type fails the test too. Accepted values at the edge of a range are checked
// before those just past it, which pins the limits from both sides.
TEST(ArmatureDataTest, DocumentedExampleDecodes)
{
    ArmatureData a = parseArmatureExport(testing_files::docExample("armature.md"));
    EXPECT_EQ(a.atlases.size(), 1u);
    EXPECT_EQ(a.boneNames(), (std::vector<std::string>{"body", "bone_head", "hand"}));
    // Parents are held as positions in the bone list, so 0 means body.
    EXPECT_EQ(a.bones[1].parentIndex, 0);
    EXPECT_EQ(a.bones[1].displays[1].kind, DisplayData::Kind::Image);
    EXPECT_EQ(a.bones[0].zOrder, 0);
    ASSERT_NE(a.getMovement("wave"), nullptr);
    EXPECT_EQ(a.getMovement("missing"), nullptr);
    EXPECT_EQ(a.movementIndex("wave"), 1);
    const MovementBoneData* head = a.getMovement("wave")->bone(1);
    // Asserted, because the lines below read through the pointer.
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->frames[1].event, "takeOff");
    EXPECT_EQ(head->frames[1].displayIndex, 1);
    EXPECT_EQ(head->frames[0].easing, Easing::Hold);
    EXPECT_EQ(a.getMovement("stand")->bones[0].frames[1].easing, Easing::EaseInOut);
}

TEST(ArmatureDataTest, StandAloneDisplayRecordDecodes)
{
    DisplayData d = parseDisplayData(
        testing_files::readFile(std::string(LUMICOT_FIXTURES_DIR) + "/ui/display_record.json"));
    EXPECT_EQ(d.kind, DisplayData::Kind::Image);
    EXPECT_EQ(d.name, "skin.png");
    EXPECT_EQ(d.transform.x, 2);
    EXPECT_EQ(d.transform.y, -1);
    EXPECT_EQ(d.anchor, engine::Vec2(0.5f, 0));
    // An unknown kind is refused even though the record has a name; the next line has a known kind
    // but lacks the name.
    EXPECT_THROW(parseDisplayData(R"({"kind":"mesh","name":"a"})"), engine::FormatError);
    EXPECT_THROW(parseDisplayData(R"({"kind":"frame"})"), engine::FormatError);
}

TEST(ArmatureDataTest, BoneTransformsComposeClockwise)
{
    // A bone turned 90° clockwise maps its +x onto the parent's −y.
    BoneTransform turned{10, 0, 90, 2, 1};
    // Scale comes first, then rotation, then position: (1, 0) grows to (2, 0), turns to (0, −2)
    // and moves by (10, 0) to (10, −2).
    engine::Vec2 p = turned.toAffine().apply({1, 0});
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, -2, 1e-5);
    // Positions and angles add while scales multiply: 1 + 10 = 11, 2 + 10 = 12, 30 + 5 = 35, 2 ×
    // 0.5 = 1 and 1 × 3 = 3. Neither rotation turns the summed position.
    EXPECT_EQ((BoneTransform{1, 2, 30, 2, 1}.appliedTo({10, 10, 5, 0.5f, 3})), (BoneTransform{11, 12, 35, 1, 3}));
}

TEST(ArmatureDataTest, BrokenExportsAreFormatErrors)
{
    // Both arguments are the inside of a JSON list, so an empty string gives an empty list and
    // several items need their own commas.
    auto doc = [](const std::string& bones, const std::string& movements) {
        return R"({"format":"lumicot-armature","version":1,"bones":[)" + bones + R"(],"movements":[)" + movements + "]}";
    };
    // It has a single display, which makes display index 1 the first one out of range.
    const std::string bone = R"({"name":"a","displays":[{"name":"a.png"}]})";
    // Each text should break only the rule it is named after. The out-of-order case has duration
    // 4, for example, so that its key frame 3 is still within the movement.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"wrong format", R"({"format":"x","version":1,"bones":[]})"},
        {"no bones", R"({"format":"lumicot-armature","version":1})"},
        {"duplicate bone", doc(bone + "," + bone, "")},
        {"parent after child", doc(R"({"name":"b","parent":"a"},)" + bone, "")},
        {"unknown bone track", doc(bone, R"({"name":"m","duration":2,"bones":[{"bone":"z","frames":[{"frame":0}]}]})")},
        {"first key frame not 0", doc(bone, R"({"name":"m","duration":2,"bones":[{"bone":"a","frames":[{"frame":1}]}]})")},
        {"key frames out of order", doc(bone, R"({"name":"m","duration":4,"bones":[{"bone":"a","frames":[{"frame":0},{"frame":3},{"frame":2}]}]})")},
        {"key frame beyond duration", doc(bone, R"({"name":"m","duration":2,"bones":[{"bone":"a","frames":[{"frame":0},{"frame":3}]}]})")},
        {"display the bone lacks", doc(bone, R"({"name":"m","duration":2,"bones":[{"bone":"a","frames":[{"frame":0,"display":1}]}]})")},
        {"zero duration", doc(bone, R"({"name":"m","duration":0})")},
        {"duplicate movement", doc(bone, R"({"name":"m"},{"name":"m"})")},
        {"unknown tween", doc(bone, R"({"name":"m","duration":2,"bones":[{"bone":"a","frames":[{"frame":0,"tween":"bounce"}]}]})")},
    };
    for (const auto& [what, text] : cases)
        EXPECT_THROW(parseArmatureExport(text), engine::FormatError) << what;
}

TEST(ArmatureDataTest, NonFiniteAndAbsurdValuesAreRefused)
{
    // Each argument is spliced in after an existing member and must therefore begin with a comma
    // or be empty. The key frame at 4 in a movement of duration 4 shows that the last frame may
    // equal the duration.
    auto doc = [](const std::string& top, const std::string& bone, const std::string& movement) {
        return R"({"format":"lumicot-armature","version":1)" + top + R"(,"bones":[{"name":"a")" + bone +
               R"(}],"movements":[{"name":"m","duration":4)" + movement +
               R"(,"bones":[{"bone":"a","frames":[{"frame":0},{"frame":4}]}]}]})";
    };
    auto repeated = [](const std::string& item, int count) {
        std::string list;
        for (int i = 0; i < count; ++i) list += (i ? "," : "") + item;
        return list;
    };
    // The names are numbered because equal bone names would be refused before the count could
    // matter.
    auto bones = [](int count) {
        std::string list;
        for (int i = 0; i < count; ++i) list += std::string(i ? "," : "") + R"({"name":"b)" + std::to_string(i) + R"("})";
        return R"({"format":"lumicot-armature","version":1,"bones":[)" + list + "]}";
    };
    // These three documents sit on the limits themselves, so the limits are inclusive; without
    // them, a parser that refused everything would pass the table below.
    ASSERT_NO_THROW(parseArmatureExport(doc(R"(,"frameRate":240)", R"(,"x":-1e6,"scaleY":1e6)", R"(,"speed":100,"blend":65536)")));
    ASSERT_NO_THROW(parseArmatureExport(doc(R"(,"frameRate":1)", "", R"(,"speed":0.01)")));
    ASSERT_NO_THROW(parseArmatureExport(bones(1024)));
    // 1e39 is too large for a float and would turn into infinity if narrowed unchecked. 2e6 and
    // -3e38 do fit a float, so only a range check can refuse them. The key frame and duration
    // cases are written out in full because the builder already fixes those members.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"frame rate beyond float range", doc(R"(,"frameRate":1e39)", "", "")},
        {"frame rate above 240", doc(R"(,"frameRate":241)", "", "")},
        {"frame rate below 1", doc(R"(,"frameRate":0.5)", "", "")},
        {"speed beyond float range", doc("", "", R"(,"speed":1e39)")},
        {"speed above 100", doc("", "", R"(,"speed":100.5)")},
        {"speed 0", doc("", "", R"(,"speed":0)")},
        {"blend beyond the frame limit", doc("", "", R"(,"blend":65537)")},
        {"rest pose beyond float range", doc("", R"(,"rotation":-1e39)", "")},
        {"rest pose absurd", doc("", R"(,"x":2e6)", "")},
        {"key frame scale absurd", R"({"format":"lumicot-armature","version":1,"bones":[{"name":"a"}],
            "movements":[{"name":"m","duration":2,"bones":[{"bone":"a","frames":[{"frame":0,"scaleX":-3e38}]}]}]})"},
        {"display anchor beyond float range", doc("", R"(,"displays":[{"name":"p.png","anchor":[0.5,1e39]}])", "")},
        {"duration beyond the frame limit", R"({"format":"lumicot-armature","version":1,"bones":[{"name":"a"}],
            "movements":[{"name":"m","duration":65537}]})"},
        {"too many bones", bones(1025)},
        {"too many displays", doc("", R"(,"displays":[)" + repeated(R"({"name":"p.png"})", 257) + "]", "")},
    };
    // The case name is printed on failure, since the texts alone are hard to tell apart.
    for (const auto& [what, text] : cases)
        EXPECT_THROW(parseArmatureExport(text), engine::FormatError) << what;
}

} // namespace
