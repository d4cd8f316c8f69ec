// Button looks by state, title placement and the pressed zoom.
#include "engine/ui/Button.h"

#include "engine/base/Log.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// Chooses a picture from the button's state and draws it stretched to the content size, with an
// optional title label on top. The size follows the normal picture until setContentSize or scale-9
// mode fixes it. The title is created on first use by getTitleRenderer, through which the title
// setters go, while the getters answer with defaults as long as there is none. On each visit the
// pressed zoom is applied to the transform alone, so the stored size and position stay unchanged.
Button* Button::create() { return createAutoreleased<Button>(); }

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type)
{
    Button* button = create();
    if (button) button->loadTextures(normal, pressed, disabled, type);
    return button;
}

bool Button::init()
{
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

Button::~Button() = default;

namespace {
Picture load(const std::string& file, TextureResType type)
{
    Picture picture = loadPicture(file, type);
    // An empty name means the state has no picture and is not logged.
    if (!file.empty() && !picture.valid()) log("Button: cannot load \"%s\"", file.c_str());
    return picture;
}
} // namespace

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type)
{
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& file, TextureResType type)
{
    normal_ = load(file, type);
    adaptSize();
}

void Button::loadTexturePressed(const std::string& file, TextureResType type) { pressed_ = load(file, type); }
void Button::loadTextureDisabled(const std::string& file, TextureResType type) { disabled_ = load(file, type); }

void Button::setScale9Enabled(bool enabled)
{
    scale9_ = enabled;
    // Fixes the current size, so a normal picture loaded later no longer changes it. Turning
    // scale-9 off again does not undo this.
    if (enabled) sizeSet_ = true;
}

void Button::setContentSize(const Size& size)
{
    sizeSet_ = true;
    Widget::setContentSize(size);
}

void Button::adaptSize()
{
    // Calls the base class because Button::setContentSize would set sizeSet_ and stop later
    // pictures from setting the size.
    if (!sizeSet_ && normal_.valid()) Widget::setContentSize(normal_.size());
}

void Button::onSizeChanged()
{
    if (title_) title_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

Label* Button::getTitleRenderer()
{
    if (!title_) {
        title_ = Label::createWithTTF("", getDefaultFontFile(), 20);
        // Falls back to a plain label when the default font cannot be loaded.
        if (!title_) title_ = Label::create();
        title_->setAnchorPoint({0.5f, 0.5f});
        addProtectedChild(title_, 1);
        // The label missed earlier size changes, so it is centred once here.
        onSizeChanged();
    }
    return title_;
}

void Button::setTitleText(const std::string& text) { getTitleRenderer()->setString(text); }
std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string(); }

void Button::setTitleColor(const Color3B& color)
{
    Label* label = getTitleRenderer();
    // Replaces the colour only; the title's alpha is kept.
    label->setTextColor(Color4B(color, label->getTextColor().a));
}

Color3B Button::getTitleColor() const
{
    if (!title_) return Color3B::WHITE;
    const Color4B& c = title_->getTextColor();
    return {c.r, c.g, c.b};
}

void Button::setTitleFontSize(float size) { getTitleRenderer()->setFontSize(size); }
// The default matches the size getTitleRenderer gives a new label.
float Button::getTitleFontSize() const { return title_ ? title_->getFontSize() : 20; }

void Button::setTitleFontName(const std::string& file)
{
    Label* label = getTitleRenderer();
    label->setTTFConfig(file.empty() ? getDefaultFontFile() : file, label->getFontSize());
}

const Picture& Button::currentPicture() const
{
    // Disabled or not bright wins over highlighted, and a state without a valid picture falls back
    // to the normal one.
    if (!isEnabled() || !isBright()) return disabled_.valid() ? disabled_ : normal_;
    if (isHighlighted() && pressed_.valid()) return pressed_;
    return normal_;
}

float Button::getDrawnZoom() const
{
    return pressedAction_ && isHighlighted() && isEnabled() ? 1 + zoomScale_ : 1;
}

void Button::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    float zoom = getDrawnZoom();
    // An exact comparison works here because getDrawnZoom returns a literal 1 when there is no
    // zoom.
    if (zoom == 1) {
        Widget::visit(renderer, parentToWorld);
        return;
    }
    // Zoom about the button's centre, in the parent's space.
    Rect box = getBoundingBox();
    Vec2 c(box.getMidX(), box.getMidY());
    // The translation keeps the centre in place: with zoom 1.1 and centre (100, 50) it is (-10,
    // -5), and 100 × 1.1 - 10 is 100 again.
    AffineTransform zoomAbout{zoom, 0, 0, zoom, c.x * (1 - zoom), c.y * (1 - zoom)};
    Widget::visit(renderer, parentToWorld.concat(zoomAbout));
}

void Button::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    paintStretched(renderer, nodeToWorld, currentPicture(), getContentSize(), drawColor(),
                   scale9_ ? std::optional<Rect>(capInsets_) : std::nullopt);
}

} // namespace engine::ui
