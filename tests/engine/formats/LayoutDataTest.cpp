// Layout files decode into widget records; malformed files fail as format errors.
#include "engine/formats/FormatError.h"
#include "engine/ui/LayoutData.h"
#include "tests/engine/formats/DocExample.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace engine::ui;

// Searches depth first, a widget before its children, and returns the first match or null. The
// result points into the given tree, so the document must outlive it. Widgets without a tag carry
// -1, so searching for -1 finds the first of those.
const WidgetData* findTag(const WidgetData& w, int tag)
{
    if (w.tag == tag) return &w;
    for (const WidgetData& child : w.children)
        if (const WidgetData* found = findTag(child, tag)) return found;
    return nullptr;
}

TEST(LayoutDataTest, DocumentedExampleDecodes)
{
    // The document is kept in a named local because the findTag results below point into it.
    LayoutDocument doc = parseLayout(testing_files::docExample("layout.md"));
    EXPECT_EQ(doc.designSize, engine::Size(1136, 640));
    EXPECT_EQ(doc.root.tag, 4);
    EXPECT_TRUE(doc.root.relativeLayout);
    // An ASSERT, since the next check dereferences the optional; with an EXPECT the test would go
    // on and read a colour that is not there.
    ASSERT_TRUE(doc.root.backgroundColor);
    EXPECT_EQ(doc.root.backgroundColor->a, 204);

    const WidgetData* content = findTag(doc.root, 7);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->align, Align::Center);
    ASSERT_TRUE(content->capInsets);
    EXPECT_EQ(*content->capInsets, engine::Rect(40, 40, 20, 20));
    const WidgetData* text = findTag(doc.root, 8);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text.text, "确定退出？");
    EXPECT_EQ(text->text.color, engine::Color4B(112, 77, 40, 255));
    EXPECT_EQ(text->text.hAlign, 1);

    const WidgetData* done = findTag(doc.root, 6);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->kind, WidgetKind::Button);
    // With fromFrame set, the path is the name of a frame in a sprite sheet and not of an image
    // file.
    EXPECT_TRUE(done->image.fromFrame);
    EXPECT_EQ(done->image.path, "btn_ok.png");
    // The parentheses keep the preprocessor from splitting the braced list at its commas into
    // extra macro arguments.
    EXPECT_EQ(done->margin, (Margin{0, 0, 300, 120}));
    EXPECT_TRUE(done->touchEnabled);
    EXPECT_EQ(done->anchor, engine::Vec2(0.5f, 0.5f));

    EXPECT_FALSE(findTag(doc.root, 9)->visible);
    EXPECT_TRUE(findTag(doc.root, 11)->password);
    EXPECT_EQ(findTag(doc.root, 10)->maxLength, 12);
    EXPECT_EQ(findTag(doc.root, 12)->direction, ScrollDirection::Horizontal);
    EXPECT_EQ(findTag(doc.root, 12)->innerSize, engine::Size(1200, 100));
    EXPECT_EQ(findTag(doc.root, 13)->children.size(), 2u);
    EXPECT_FLOAT_EQ(findTag(doc.root, 14)->percent, 5);
}

TEST(LayoutDataTest, FixtureHoldsEveryWidgetKind)
{
    LayoutDocument doc = parseLayout(testing_files::readFile(std::string(LUMICOT_FIXTURES_DIR) + "/ui/all_widgets.json"));
    std::set<WidgetKind> kinds;
    // A std::function and not auto, because the lambda calls itself and needs a name with a known
    // type to do so.
    std::function<void(const WidgetData&)> collect = [&](const WidgetData& w) {
        kinds.insert(w.kind);
        for (const auto& c : w.children) collect(c);
    };
    collect(doc.root);
    // The set counts a kind once however often it occurs, so 8 is the number of distinct kinds in
    // the fixture. A kind newly added to the fixture means raising this number.
    EXPECT_EQ(kinds.size(), 8u);
}

TEST(LayoutDataTest, DefaultsFollowTheKind)
{
    LayoutDocument doc = parseLayout(R"({"format":"lumicot-layout","version":1,"root":{"kind":"Layout",
        "size":[10,20],"children":[{"kind":"Text"},{"kind":"ScrollView"}]}})");
    EXPECT_EQ(doc.designSize, engine::Size(10, 20)); // from the root when absent
    // Defaults differ by kind: the Layout is anchored at its corner and the Text at its centre,
    // and of the three only the ScrollView takes touches. A file has to spell out only what
    // differs from these.
    EXPECT_EQ(doc.root.anchor, engine::Vec2(0, 0));
    EXPECT_FALSE(doc.root.touchEnabled);
    EXPECT_EQ(doc.root.children[0].anchor, engine::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(doc.root.children[0].touchEnabled);
    EXPECT_TRUE(doc.root.children[1].touchEnabled);
    // -1 stands for a widget whose file gives no tag.
    EXPECT_EQ(doc.root.children[0].tag, -1);
}

TEST(LayoutDataTest, MalformedFilesAreFormatErrors)
{
    // Opens a valid document up to the value of "root". Each case appends the root object and one
    // more brace to close the document, so the header cannot be the cause of the failure.
    const std::string head = R"({"format":"lumicot-layout","version":1,"root":)";
    // Each case breaks one rule and keeps the rest of the text valid, so the exception can be
    // traced to that rule. Several values sit just past a limit: 256 where a colour channel ends
    // at 255, or -1 for a size or an inset. An image that names both a file and a frame is
    // refused, with neither taking precedence.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not json", "{"},
        {"wrong format name", R"({"format":"other","version":1,"root":{"kind":"Layout"}})"},
        {"wrong version", R"({"format":"lumicot-layout","version":2,"root":{"kind":"Layout"}})"},
        {"no root", R"({"format":"lumicot-layout","version":1})"},
        {"unknown kind", head + R"({"kind":"Slider"}})"},
        {"alignment code 10", head + R"({"kind":"Layout","children":[{"kind":"Text","align":{"code":10}}]}})"},
        {"negative size", head + R"({"kind":"Layout","size":[-1,4]}})"},
        {"tag is text", head + R"({"kind":"Layout","tag":"7"}})"},
        {"colour above 255", head + R"({"kind":"Text","textColor":[256,0,0]}})"},
        {"children of a text", head + R"({"kind":"Text","children":[{"kind":"Text"}]}})"},
        {"image with file and frame", head + R"({"kind":"ImageView","image":{"file":"a","frame":"b"}}})"},
        {"percent above 100", head + R"({"kind":"LoadingBar","percent":120}})"},
        {"negative insets", head + R"({"kind":"ImageView","capInsets":[-1,0,1,1]}})"},
    };
    // The label is printed on failure, since the texts alone are hard to tell apart.
    for (const auto& [what, text] : cases)
        EXPECT_THROW(parseLayout(text), engine::FormatError) << what;
}

} // namespace
