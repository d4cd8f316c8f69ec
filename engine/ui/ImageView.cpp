// ImageView picture loading and drawing.
#include "engine/ui/ImageView.h"

#include "engine/base/Log.h"

namespace engine::ui {

// Loads one picture and paints it over the widget's size. ignoreSize_ decides who sets that size:
// while it is on, a picture that loads passes its own size to the widget; setting a size or
// turning on nine-slicing switches it off.
ImageView* ImageView::create() { return createAutoreleased<ImageView>(); }

ImageView* ImageView::create(const std::string& file, TextureResType type)
{
    auto* view = new ImageView();
    if (view->init(file, type)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool ImageView::init() { return Widget::init(); }

bool ImageView::init(const std::string& file, TextureResType type)
{
    if (!init()) return false;
    loadTexture(file, type);
    return true;
}

void ImageView::loadTexture(const std::string& file, TextureResType type)
{
    file_ = file;
    picture_ = loadPicture(file, type);
    // An empty name counts as no picture, so it is not logged.
    if (!file.empty() && !picture_.valid()) log("ImageView: cannot load \"%s\"", file.c_str());
    // Calls the base class, since this class's own setContentSize would clear ignoreSize_ and
    // later pictures would no longer set the size.
    if (ignoreSize_ && picture_.valid()) Widget::setContentSize(picture_.size());
}

void ImageView::setContentSize(const Size& size)
{
    ignoreSize_ = false;
    Widget::setContentSize(size);
}

void ImageView::setSize(const Size& size) { setContentSize(size); }

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreSize_ = ignore;
    if (ignore && picture_.valid()) Widget::setContentSize(picture_.size());
}

void ImageView::setScale9Enabled(bool enabled)
{
    scale9_ = enabled;
    // Turning nine-slicing off does not restore the flag; ignoreContentAdaptWithSize(true) does.
    if (enabled) ignoreSize_ = false;
}

void ImageView::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    paintStretched(renderer, nodeToWorld, picture_, getContentSize(), drawColor(),
                   scale9_ ? std::optional<Rect>(capInsets_) : std::nullopt);
}

} // namespace engine::ui
