// Online pictures: cached copy first, a fresh download, the swap, and fitting into the view.
#include "game/catalogue/OnlineImageView.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "game/app/EventNames.h"
#include "game/catalogue/FileDownload.h"
#include "game/catalogue/ResTable.h"
#include "game/catalogue/gif/GifUtils.h"

#include <algorithm>
#include <cstdio>

namespace {

// Shows a picture by address: a cached file is loaded at once, otherwise a download is started and
// the view listens for an event carrying the name the downloader returned. When that event
// arrives, the view stops listening, loads the file and tells its delegate how it ended. Loading
// looks at the file's content to choose between an animated child node and the widget's own plain
// picture, then scales the view to fit the first size it was given. At most one listener is held
// at a time, and holding one is what counts as waiting.
bool isGifPath(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool gif = GifUtils::isGifFile(file);
    std::fclose(file);
    return gif;
}

} // namespace

OnlineImageView* OnlineImageView::create()
{
    return engine::createAutoreleased<OnlineImageView>();
}

OnlineImageView::~OnlineImageView()
{
    delegate = nullptr;
    // The listener's callback holds a bare pointer to this view, so it must be gone from the
    // dispatcher before the view is.
    unregistListener();
}

void OnlineImageView::setPlacehold(const std::string& path)
{
    if (!path.empty() && engine::FileUtils::getInstance()->isFileExist(path)) {
        placeholder_ = path;
    } else {
        placeholder_.clear();
    }
}

void OnlineImageView::setImageURL(const std::string& url, bool refresh)
{
    if (url.empty()) {
        if (!placeholder_.empty()) loadTexture(placeholder_);
        return;
    }
    // The file name comes from the address here, while the overload below looks under a thumbnail
    // name given by the caller.
    const std::string path = ResTable::getFilePath(url);
    if (engine::FileUtils::getInstance()->isFileExist(path)) {
        loadTexture(path);
        if (!refresh) return;
    }
    // Drops the wait for an earlier address, so that its late answer cannot replace the picture
    // asked for now.
    unregistListener();
    DownloadInfo info{url, {}, {}, {}};
    const std::string name = FileDownload::getInstance()->downloadFile(info);
    // An empty name leaves no event to wait for: the delegate is not called and the view is not
    // waiting.
    if (!name.empty()) {
        if (delegate) delegate->OnlineImageViewDidBeginDownloadingImage(this, url);
        registListener(name);
    }
}

void OnlineImageView::setImageURL(const std::string& url, const std::string& name)
{
    if (url.empty()) {
        if (!placeholder_.empty()) loadTexture(placeholder_);
        return;
    }
    const std::string path = ResTable::getThumbPath(name);
    if (!path.empty() && engine::FileUtils::getInstance()->isFileExist(path)) {
        loadTexture(path);
        return;
    }
    unregistListener();
    DownloadInfo info{url, name, {}, {}};
    // An empty name is ignored by registListener(), so the result needs no check here.
    registListener(FileDownload::getInstance()->downloadResFile(info));
}

void OnlineImageView::registListener(const std::string& name)
{
    if (name.empty()) return;
    unregistListener();
    listener_ = engine::EventListenerCustom::create(name, [this](engine::EventCustom* event) {
        imageDownloadDidFinish(event);
    });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener_, 1);
}

void OnlineImageView::unregistListener()
{
    if (!listener_) return;
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    listener_.reset();
}

void OnlineImageView::imageDownloadDidFinish(engine::EventCustom* event)
{
    auto* info = static_cast<DownloadInfo*>(event->getUserData());
    // An event without a record is ignored, and the view goes on listening.
    if (!info) return;
    // Copies: the record lives only during the dispatch, and the delegate may replace us.
    const std::string url = info->url;
    const std::string status = info->status;
    std::string path = info->path;
    const std::string tag = info->tag;
    // Holds a reference until the end of the method, in case a delegate call releases the last one
    // held elsewhere.
    engine::RefPtr<OnlineImageView> keep = this;
    if (!url.empty()) unregistListener();
    if (status != STATUS_SUCCESS) {
        if (delegate) delegate->OnlineImageViewDidFailToDownloadImage(this, url);
        return;
    }
    // A record without a path is looked up as the thumbnail of its tag.
    if (path.empty()) path = ResTable::getThumbPath(tag);
    if (!path.empty() && engine::FileUtils::getInstance()->isFileExist(path)) {
        // The new file may have the same path as the old one, and the texture cached under that
        // key would otherwise be shown again.
        engine::TextureCache::getInstance().removeTextureForKey(path);
        loadTexture(path);
        if (delegate) delegate->OnlineImageViewDidFinishDownloadingImage(this, url, path);
    } else if (delegate) {
        delegate->OnlineImageViewDidFailToDownloadImage(this, url);
    }
}

void OnlineImageView::loadTexture(const std::string& path)
{
    if (isGifPath(path)) {
        // The new animation is created before the old one is removed.
        engine::RefPtr<CacheGif> gif = CacheGif::create(path);
        if (!gif) {
            // The view keeps what it shows (its placeholder, say) and stays usable.
            engine::log("OnlineImageView: %s has a GIF signature but does not decode", path.c_str());
            removeGif();
            return;
        }
        removeGif();
        gif->setAnchorPoint({0.5f, 0.5f});
        // Centred in the view's content size as it is now; the position is not updated if that
        // size changes later.
        gif->setPosition({getContentSize().width / 2, getContentSize().height / 2});
        addChild(gif.get());
        gif_ = gif;
        updateContentScale(gif->getContentSize());
        return;
    }
    removeGif();
    ImageView::loadTexture(path, engine::ui::TextureResType::LOCAL);
    // The fixed scale applies to plain pictures only; an animated one has already returned above
    // with its fitted scale.
    if (constScale_ > 0) {
        setScale(constScale_);
        return;
    }
    updateContentScale(getVirtualRendererSize());
}

void OnlineImageView::removeGif()
{
    if (!gif_) return;
    gif_->removeFromParent();
    gif_.reset();
}

void OnlineImageView::updateContentScale(const engine::Size& size)
{
    // Without a usable fit size or picture size there is nothing to divide by, and the current
    // scale stays.
    if (fitSize_.width <= 0 || fitSize_.height <= 0 || size.width <= 0 || size.height <= 0) return;
    // The smallest ratio wins, so both sides fit: a 200 by 400 picture in a 100 by 100 fit size
    // gets min(1, 0.5, 0.25) = 0.25, while a 50 by 50 one stays at 1.
    setScale(std::min({1.0f, fitSize_.width / size.width, fitSize_.height / size.height}));
}

void OnlineImageView::recordFitSize(const engine::Size& size)
{
    // Only the first size other than zero by zero is kept; later calls resize the widget but leave
    // the fit size alone.
    if (fitSize_.width == 0 && fitSize_.height == 0) fitSize_ = size;
    // The picture keeps its own size and the scale fits it, so it is never stretched.
    ignoreContentAdaptWithSize(true);
}

void OnlineImageView::setContentSize(const engine::Size& size)
{
    ImageView::setContentSize(size);
    recordFitSize(size);
}

void OnlineImageView::setSize(const engine::Size& size)
{
    ImageView::setSize(size);
    recordFitSize(size);
}
