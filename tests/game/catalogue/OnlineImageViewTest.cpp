// Online pictures against a loopback server: shared requests, cached copies, fitting, placeholders.
#include "game/catalogue/OnlineImageView.h"
#include "game/app/EventNames.h"
#include "tests/game/catalogue/DownloadFixture.h"

namespace {

using namespace download_test;
namespace fs = std::filesystem;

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

class OnlineImageViewTest : public DownloadTest {
protected:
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
    ASSERT_TRUE(waitFor([&] { return da.calls.size() == 2 && db.calls.size() == 2; }));
    EXPECT_EQ(server_.hits("/face.png"), 1);
    const std::string path = ResTable::getFilePath(url);
    EXPECT_EQ(da.calls, (Events{"begin " + url, "finish " + url + " " + path}));
    EXPECT_EQ(db.calls, da.calls);
    EXPECT_EQ(a->getTextureFile(), path);
    EXPECT_EQ(b->getTextureFile(), path);
    a->delegate = b->delegate = nullptr;
}

TEST_F(OnlineImageViewTest, CachedPictureIsShownAtOnceAndRefreshed)
{
    server_.serve("/avatar.png", pngBytes(6, 6));
    const std::string url = server_.url("/avatar.png");
    const std::string cached = ResTable::getFilePath(url);
    writeText(cached, pngBytes(3, 3));
    engine::RefPtr<OnlineImageView> view = OnlineImageView::create();
    view->setImageURL(url, true);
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
    EXPECT_FLOAT_EQ(view->getScale(), 0.5f);
    view->loadTexture(picture("small.png", 50, 50));
    EXPECT_FLOAT_EQ(view->getScale(), 1.0f);
    EXPECT_EQ(view->getContentSize(), engine::Size(50, 50)); // the picture keeps its own size
    view->setConstScale(0.8f);
    view->loadTexture(picture("wide2.png", 200, 100));
    EXPECT_FLOAT_EQ(view->getScale(), 0.8f);

    engine::RefPtr<OnlineImageView> unsized = OnlineImageView::create();
    unsized->loadTexture(picture("big.png", 400, 400));
    EXPECT_FLOAT_EQ(unsized->getScale(), 1.0f);
}

TEST_F(OnlineImageViewTest, PlaceholderRulesAndAnimatedPictures)
{
    engine::RefPtr<OnlineImageView> view = OnlineImageView::create();
    const std::string placeholder = picture("placeholder.png", 5, 5);
    view->setPlacehold(placeholder);
    EXPECT_EQ(view->getPlacehold(), placeholder);
    const std::string gif = writable("anim.gif");
    writeText(gif, "GIF89a\x01\x00\x01\x00");
    view->loadTexture(gif);
    EXPECT_EQ(view->getTextureFile(), placeholder);

    engine::RefPtr<OnlineImageView> other = OnlineImageView::create();
    other->setPlacehold(writable("missing.png"));
    EXPECT_EQ(other->getPlacehold(), "");
    other->setImageURL("", true);
    EXPECT_FALSE(other->hasTexture());
    view->setImageURL("", true);
    EXPECT_EQ(view->getTextureFile(), placeholder);
}

TEST_F(OnlineImageViewTest, UnpackedPackageResultIsLookedUpAsTheThumbnailOfItsTag)
{
    engine::RefPtr<OnlineImageView> view = OnlineImageView::create();
    RecordingDelegate delegate;
    view->delegate = &delegate;
    view->registListener("result");
    DownloadInfo info{"u", "42", STATUS_SUCCESS, ""};
    FileDownload::notify("result", info);
    EXPECT_EQ(delegate.calls, (Events{"fail u"}));

    const std::string thumb = ResTable::getThumbPath(42);
    writeText(thumb, pngBytes(4, 4));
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
    view->setImageURL(server_.url("/31.png"), std::string("31"));
    ASSERT_TRUE(waitFor([&] { return !delegate.calls.empty(); }));
    EXPECT_EQ(delegate.calls, (Events{"finish " + server_.url("/31.png") + " " + ResTable::getThumbPath(31)}));
    view->setImageURL(server_.url("/31.png"), std::string("31")); // present now: no second request
    lumicot::test::stepFrames(3);
    EXPECT_EQ(server_.hits("/31.png"), 1);
    view->delegate = nullptr;
}

} // namespace
