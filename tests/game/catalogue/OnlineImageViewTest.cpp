// Online pictures against a loopback server: shared requests, cached copies, fitting, placeholders.
#include "game/catalogue/OnlineImageView.h"
#include "game/app/EventNames.h"
#include "tests/game/catalogue/DownloadFixture.h"
#include "tests/support/GifWriter.h"
#include "tests/support/RenderHarness.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

namespace {

using namespace download_test;
namespace fs = std::filesystem;

// Writes each callback down as one line of text, so a test can compare order, address and path in
// one go. The views refer to it by plain pointer, so tests clear `delegate` before the recorder
// goes out of scope.
struct RecordingDelegate : OnlineImageViewDelegate {
    std::vector<std::string> calls;
    void OnlineImageViewDidBeginDownloadingImage(OnlineImageView*, const std::string& url) override
    {
        calls.push_back("begin " + url);
    }
    void OnlineImageViewDidFailToDownloadImage(OnlineImageView*, const std::string& url) override
    {
        calls.push_back("fail " + url);
    }
    void OnlineImageViewDidFinishDownloadingImage(OnlineImageView*, const std::string& url,
                                                  const std::string& path) override
    {
        calls.push_back("finish " + url + " " + path);
    }
};

// Red, then blue, 200 ms each.
testing_support::GifSpec twoFrameGif(int width, int height)
{
    testing_support::GifSpec spec;
    spec.width = width;
    spec.height = height;
    // Frame index 0 is red and 1 is blue, and each frame fills the whole picture, so any one pixel
    // tells which frame is shown.
    spec.globalMap = {0xFF0000, 0x0000FF};
    for (uint8_t index : {0, 1}) {
        auto frame = testing_support::solidFrame(0, 0, width, height, index);
        // GIF delays count hundredths of a second, so 20 is 200 ms.
        frame.delay = 20;
        spec.frames.push_back(frame);
    }
    return spec;
}

class OnlineImageViewTest : public DownloadTest {
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        engine::setLogSink([this](const std::string& line) { logged_ += line + "\n"; });
    }
    void TearDown() override
    {
        // The sink holds `this`, so it has to go before the fixture does.
        engine::setLogSink(nullptr);
        DownloadTest::TearDown();
    }
    std::string logged_;
    // Writes a PNG of the given size and returns its path; tests tell pictures apart by size or
    // path.
    std::string picture(const std::string& name, int width, int height)
    {
        const std::string path = writable(name);
        writeText(path, pngBytes(width, height));
        return path;
    }
};

TEST_F(OnlineImageViewTest, TwoViewsOfOneUncachedUrlShareOneRequest)
{
    server_.serve("/face.png", pngBytes(8, 8));
    const std::string url = server_.url("/face.png");
    engine::RefPtr<OnlineImageView> a = OnlineImageView::create(), b = OnlineImageView::create();
    RecordingDelegate da, db;
    a->delegate = &da;
    b->delegate = &db;
    a->setImageURL(url, true);
    b->setImageURL(url, true);
    // Two calls each are a beginning and an end; waiting for both views matters because one
    // download has to answer both.
    ASSERT_TRUE(waitFor([&] { return da.calls.size() == 2 && db.calls.size() == 2; }));
    EXPECT_EQ(server_.hits("/face.png"), 1);
    const std::string path = ResTable::getFilePath(url);
    EXPECT_EQ(da.calls, (Events{"begin " + url, "finish " + url + " " + path}));
    EXPECT_EQ(db.calls, da.calls);
    EXPECT_EQ(a->getTextureFile(), path);
    EXPECT_EQ(b->getTextureFile(), path);
    // The recorders are declared after the views and so die first; the views must not keep
    // pointers to them.
    a->delegate = b->delegate = nullptr;
}

TEST_F(OnlineImageViewTest, CachedPictureIsShownAtOnceAndRefreshed)
{
    server_.serve("/avatar.png", pngBytes(6, 6));
    const std::string url = server_.url("/avatar.png");
    const std::string cached = ResTable::getFilePath(url);
    // The cached copy is 3x3 and the served one 6x6, so the size alone tells which of them is on
    // show.
    writeText(cached, pngBytes(3, 3));
    engine::RefPtr<OnlineImageView> view = OnlineImageView::create();
    view->setImageURL(url, true);
    // Checked before any waiting: the cached copy has to appear within `setImageURL` itself.
    EXPECT_EQ(view->getTextureFile(), cached);
    EXPECT_EQ(view->getVirtualRendererSize(), engine::Size(3, 3));
    ASSERT_TRUE(waitFor([&] { return view->getVirtualRendererSize() == engine::Size(6, 6); }));
    EXPECT_EQ(server_.hits("/avatar.png"), 1);
}

TEST_F(OnlineImageViewTest, PicturesAreShrunkToTheFitSizeAndNeverEnlarged)
{
    engine::RefPtr<OnlineImageView> view = OnlineImageView::create();
    view->setContentSize({100, 100});
    view->setContentSize({300, 300}); // the first size given stays the fit size
    EXPECT_EQ(view->getFitSize(), engine::Size(100, 100));
    view->loadTexture(picture("wide.png", 200, 100));
    // The tighter side decides: 100/200 is 0.5 and 100/100 is 1, so the scale is 0.5.
    EXPECT_FLOAT_EQ(view->getScale(), 0.5f);
    view->loadTexture(picture("small.png", 50, 50));
    // Filling the fit size would take a scale of 2; the scale stops at 1.
    EXPECT_FLOAT_EQ(view->getScale(), 1.0f);
    EXPECT_EQ(view->getContentSize(), engine::Size(50, 50)); // the picture keeps its own size
    view->setConstScale(0.8f);
    view->loadTexture(picture("wide2.png", 200, 100));
    // The same dimensions gave 0.5 above: for still pictures a constant scale replaces the fitted
    // one.
    EXPECT_FLOAT_EQ(view->getScale(), 0.8f);

    engine::RefPtr<OnlineImageView> unsized = OnlineImageView::create();
    unsized->loadTexture(picture("big.png", 400, 400));
    // Without a content size there is nothing to fit to, so even a large picture stays at 1.
    EXPECT_FLOAT_EQ(unsized->getScale(), 1.0f);
}

TEST_F(OnlineImageViewTest, PlaceholderRules)
{
    engine::RefPtr<OnlineImageView> view = OnlineImageView::create();
    const std::string placeholder = picture("placeholder.png", 5, 5);
    view->setPlacehold(placeholder);
    EXPECT_EQ(view->getPlacehold(), placeholder);

    engine::RefPtr<OnlineImageView> other = OnlineImageView::create();
    other->setPlacehold(writable("missing.png"));
    // A path with no file behind it is not kept, which is why the empty address below leaves this
    // view without a texture.
    EXPECT_EQ(other->getPlacehold(), "");
    other->setImageURL("", true);
    EXPECT_FALSE(other->hasTexture());
    view->setImageURL("", true);
    EXPECT_EQ(view->getTextureFile(), placeholder);
}

TEST_F(OnlineImageViewTest, AnimatedPicturesAreFittedAndAnUndecodableOneKeepsWhatIsShown)
{
    engine::RefPtr<OnlineImageView> view = OnlineImageView::create();
    view->setContentSize({50, 50});
    view->setConstScale(0.8f);
    const std::string placeholder = picture("placeholder.png", 5, 5);
    view->setPlacehold(placeholder);
    // An empty address puts the placeholder on show, the state that the broken GIF further down
    // must leave in place.
    view->setImageURL("", true);

    const std::string gif = testing_support::writeGifFile(writable("anim.gif"), twoFrameGif(100, 40));
    view->loadTexture(gif);
    ASSERT_NE(view->getGif(), nullptr);
    EXPECT_EQ(view->getGif()->getParent(), view.get());
    const engine::Size size = view->getContentSize();
    EXPECT_EQ(view->getGif()->getPosition(), (engine::Vec2{size.width / 2, size.height / 2}));
    // 50/100 is 0.5 and 50/40 is 1.25, and the smaller one wins.
    EXPECT_FLOAT_EQ(view->getScale(), 0.5f); // fitted, whatever the constant scale

    // A file that only looks like a GIF: the GIF child goes, the view stays as it was otherwise.
    const std::string broken = writable("broken.gif");
    writeText(broken, "GIF89a\x01\x00\x01\x00");
    // Emptied so that the message looked for below can only come from this load.
    logged_.clear();
    view->loadTexture(broken);
    EXPECT_EQ(view->getGif(), nullptr);
    EXPECT_EQ(view->getTextureFile(), placeholder);
    EXPECT_NE(logged_.find("does not decode"), std::string::npos) << logged_;

    view->loadTexture(gif);
    ASSERT_NE(view->getGif(), nullptr);
    view->loadTexture(placeholder);
    EXPECT_EQ(view->getGif(), nullptr);
    // Back on a still picture the constant scale applies again, so the fitted 0.5 of the animation
    // must not linger.
    EXPECT_FLOAT_EQ(view->getScale(), 0.8f);
}

TEST_F(OnlineImageViewTest, AServedAnimationShowsItsFramesInTurn)
{
    lumicot::test::RenderHarness harness;
    ASSERT_TRUE(harness.ok());
    // The director keeps using this renderer until it is reset at the end of the test, which must
    // happen before the local harness is destroyed.
    engine::Director::getInstance()->setRenderer(&harness.renderer());
    server_.serve("/avatar.png", testing_support::encodeGifText(twoFrameGif(100, 100)));
    auto* scene = engine::Scene::create();
    engine::RefPtr<OnlineImageView> view = OnlineImageView::create();
    view->setContentSize({100, 100});
    view->setPosition({568, 320});
    scene->addChild(view.get());
    engine::Director::getInstance()->runWithScene(scene);
    view->setImageURL(server_.url("/avatar.png"), true);
    ASSERT_TRUE(waitFor([&] { return view->getGif() != nullptr; }));

    // Each shot is taken right after the animation has been brought to a known frame.
    auto shoot = [&](int frame, const std::string& name) {
        // Fetched anew for each shot, and advanced in small steps until the wanted frame is up, so
        // the shot does not depend on how long the download took.
        CacheGif* gif = view->getGif();
        while (gif->getShownIndex() != frame) gif->updateGif(10);
        lumicot::test::stepFrames(1, 0);
        const engine::Image& shot = harness.readBack();
        // The picture is kept in the build directory for a person to look at; only the pixel
        // returned below is tested.
        shot.saveToFile(std::string(LUMICOT_BINARY_DIR) + "/online-gif-" + name + ".png");
        return harness.pixelAtDesign(568, 320);
    };
    const engine::Color4B first = shoot(0, "first"), second = shoot(1, "second");
    EXPECT_COLOR_NEAR(first, (engine::Color4B{255, 0, 0, 255}), 2);
    EXPECT_COLOR_NEAR(second, (engine::Color4B{0, 0, 255, 255}), 2);
    engine::Director::getInstance()->setRenderer(nullptr);
}

TEST_F(OnlineImageViewTest, UnpackedPackageResultIsLookedUpAsTheThumbnailOfItsTag)
{
    engine::RefPtr<OnlineImageView> view = OnlineImageView::create();
    RecordingDelegate delegate;
    view->delegate = &delegate;
    view->registListener("result");
    DownloadInfo info{"u", "42", STATUS_SUCCESS, ""};
    // The result says success, but no thumbnail of 42 exists yet, so the view reports a failure.
    FileDownload::notify("result", info);
    EXPECT_EQ(delegate.calls, (Events{"fail u"}));

    const std::string thumb = ResTable::getThumbPath(42);
    writeText(thumb, pngBytes(4, 4));
    // Registered again because even the failed result above used up the listener.
    view->registListener("result");
    FileDownload::notify("result", info);
    EXPECT_EQ(delegate.calls.back(), "finish u " + thumb);
    EXPECT_EQ(view->getTextureFile(), thumb);

    FileDownload::notify("result", info); // the listener went with the first result
    EXPECT_EQ(delegate.calls.size(), 2u);
    view->delegate = nullptr;
}

TEST_F(OnlineImageViewTest, ARefusedAddressEndsWithAFailureAfterTheBeginning)
{
    const std::string url = "ftp://127.0.0.1/face.png";
    engine::RefPtr<OnlineImageView> view = OnlineImageView::create();
    RecordingDelegate delegate;
    view->delegate = &delegate;
    view->setImageURL(url, true);
    // No server takes part; the refusal only needs frames to pass before it reaches the delegate.
    lumicot::test::stepFrames(2);
    EXPECT_EQ(delegate.calls, (Events{"begin " + url, "fail " + url}));
    view->delegate = nullptr;
}

TEST_F(OnlineImageViewTest, CatalogueThumbnailsComeFromTheResourceTable)
{
    server_.serve("/31.png", pngBytes(4, 4));
    engine::RefPtr<OnlineImageView> view = OnlineImageView::create();
    RecordingDelegate delegate;
    view->delegate = &delegate;
    // The id is wrapped in `std::string` because a bare literal would rather convert to `bool` and
    // pick the overload used with `true` elsewhere.
    view->setImageURL(server_.url("/31.png"), std::string("31"));
    ASSERT_TRUE(waitFor([&] { return !delegate.calls.empty(); }));
    // Unlike the overload with a flag, this one reports no beginning, and the file lands at the
    // thumbnail path of its id.
    EXPECT_EQ(delegate.calls, (Events{"finish " + server_.url("/31.png") + " " + ResTable::getThumbPath(31)}));
    view->setImageURL(server_.url("/31.png"), std::string("31")); // present now: no second request
    // Gives a wrongly started second request some frames to show up before the count is read.
    lumicot::test::stepFrames(3);
    EXPECT_EQ(server_.hits("/31.png"), 1);
    view->delegate = nullptr;
}

} // namespace
