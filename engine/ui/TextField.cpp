// TextField editing, masking, keyboard attachment and its notices.
#include "engine/ui/TextField.h"

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine::ui {

namespace {
// Keeps the real text in text_ and shows it, its mask or the placeholder through one label, which
// refreshLabel() updates after a change. This pointer, which does not retain, names the field that
// has the keyboard; attaching another field detaches it first. Typed input arrives through
// insertText() and deleteBackward(), which do nothing while the field is detached. Attaching and
// detaching post a notice before and after switching the keyboard, then call the field's listener.
TextField* attachedField = nullptr;
} // namespace

TextField* TextField::create() { return createAutoreleased<TextField>(); }

TextField* TextField::create(const std::string& placeholder, const std::string& fontFile, float fontSize)
{
    TextField* field = create();
    if (!field) return nullptr;
    field->setFontName(fontFile);
    field->setFontSize(fontSize);
    field->setPlaceHolder(placeholder);
    return field;
}

bool TextField::init()
{
    if (!Widget::init()) return false;
    label_ = Label::createWithTTF("", getDefaultFontFile(), 20);
    if (!label_) label_ = Label::create();
    label_->setAnchorPoint({0.5f, 0.5f});
    addProtectedChild(label_, 1);
    setTouchEnabled(true);
    refreshLabel();
    return true;
}

TextField::~TextField()
{
    // Only the pointer and the keyboard are given up here: detachWithIME() would retain the dying
    // field and hand it to its listener.
    if (attachedField == this) {
        attachedField = nullptr;
        if (GLView* view = GLView::getInstalled()) view->setIMEKeyboardState(false);
    }
}

TextField* TextField::getAttached() { return attachedField; }

void TextField::setString(const std::string& text)
{
    // The limit counts characters: with 3, "abcd" becomes "abc". Lowering it later leaves the text
    // alone until the next insert or setString().
    text_ = maxLengthEnabled_ && maxLength_ > 0 ? utf8Prefix(text, std::size_t(maxLength_)) : text;
    refreshLabel();
}

void TextField::setPlaceHolder(const std::string& text)
{
    placeholder_ = text;
    refreshLabel();
}

void TextField::setPlaceHolderColor(const Color4B& color)
{
    placeholderColor_ = color;
    refreshLabel();
}

void TextField::setTextColor(const Color4B& color)
{
    textColor_ = color;
    refreshLabel();
}

void TextField::setFontSize(float size)
{
    label_->setFontSize(size);
    refreshLabel();
}

void TextField::setFontName(const std::string& file)
{
    label_->setTTFConfig(file.empty() ? getDefaultFontFile() : file, label_->getFontSize());
    refreshLabel();
}

void TextField::setPasswordEnabled(bool enabled)
{
    password_ = enabled;
    refreshLabel();
}

void TextField::setPasswordStyleText(const std::string& bullet)
{
    // An empty bullet would make a password show as nothing, so the old one stays.
    if (!bullet.empty()) bullet_ = utf8Prefix(bullet, 1);
    refreshLabel();
}

void TextField::setBackgroundImage(const std::string& file, TextureResType type)
{
    background_ = loadPicture(file, type);
    if (!sizeSet_ && background_.valid()) Widget::setContentSize(background_.size());
}

void TextField::setContentSize(const Size& size)
{
    // Marks the size as chosen by the caller. The field's own sizing calls the Widget version
    // directly and so leaves this flag alone.
    sizeSet_ = true;
    Widget::setContentSize(size);
}

void TextField::refreshLabel()
{
    if (text_.empty()) {
        label_->setString(placeholder_);
        label_->setTextColor(placeholderColor_);
    } else if (password_) {
        std::string masked;
        // One bullet per character, so a three-character password shows three whatever its byte
        // count.
        for (std::size_t i = 0, n = utf8Length(text_); i < n; ++i) masked += bullet_;
        label_->setString(masked);
        label_->setTextColor(textColor_);
    } else {
        label_->setString(text_);
        label_->setTextColor(textColor_);
    }
    if (!sizeSet_) Widget::setContentSize(label_->getContentSize());
    onSizeChanged();
}

void TextField::onSizeChanged()
{
    const Size& size = getContentSize();
    label_->setPosition(size.width / 2, size.height / 2);
}

void TextField::insertText(const std::string& utf8)
{
    if (!attached_ || utf8.empty()) return;
    if (endsEditing(utf8)) {
        detachWithIME();
        return;
    }
    std::string next = text_ + utf8;
    // With a limit of 5, "abcd" plus "xyz" becomes "abcdx".
    if (maxLengthEnabled_ && maxLength_ > 0) next = utf8Prefix(next, std::size_t(maxLength_));
    // A field already at its limit drops the input without an event.
    if (next == text_) return;
    text_ = next;
    refreshLabel();
    dispatchFieldEvent(EventType::INSERT_TEXT);
}

void TextField::deleteBackward()
{
    if (!attached_ || text_.empty()) return;
    // Removes a whole character; cutting a single byte could leave broken UTF-8.
    utf8PopBack(text_);
    refreshLabel();
    dispatchFieldEvent(EventType::DELETE_BACKWARD);
}

void TextField::postKeyboard(const char* name, bool shown)
{
    const Size& visible = Director::getInstance()->getVisibleSize();
    // A keyboard over the lower part of the visible area, as on a phone held sideways.
    Rect keyboard(0, 0, visible.width, visible.height * 0.45f);
    Rect hidden(0, -keyboard.size.height, visible.width, keyboard.size.height);
    // In a visible area of 800 by 400 the keyboard is 180 high, and its bottom edge moves between
    // y -180 and y 0.
    KeyboardNotificationInfo info{shown ? hidden : keyboard, shown ? keyboard : hidden, 0.25f};
    // The info lives on the stack, so listeners must copy what they want to keep.
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
        dispatcher->dispatchCustomEvent(name, &info);
}

void TextField::attachWithIME()
{
    if (attached_) return;
    RefPtr<TextField> keep(this);
    // The other field's hide notices go out before this one's show notices.
    if (attachedField && attachedField != this) attachedField->detachWithIME();
    // Set before the notices, so a listener that attaches this field again returns at once.
    attached_ = true;
    attachedField = this;
    postKeyboard(kKeyboardWillShow, true);
    if (GLView* view = GLView::getInstalled()) view->setIMEKeyboardState(true, this);
    postKeyboard(kKeyboardDidShow, true);
    dispatchFieldEvent(EventType::ATTACH_WITH_IME);
}

void TextField::detachWithIME()
{
    if (!attached_) return;
    RefPtr<TextField> keep(this);
    // Cleared first, so a detach called from a listener returns at once and the hide notices are
    // not repeated.
    attached_ = false;
    if (attachedField == this) attachedField = nullptr;
    postKeyboard(kKeyboardWillHide, false);
    if (GLView* view = GLView::getInstalled()) view->setIMEKeyboardState(false);
    postKeyboard(kKeyboardDidHide, false);
    dispatchFieldEvent(EventType::DETACH_WITH_IME);
}

void TextField::releaseUpEvent()
{
    Widget::releaseUpEvent();
    attachWithIME();
}

void TextField::onExit()
{
    // Leaving the scene gives up the keyboard, so typing no longer goes to this field.
    detachWithIME();
    Widget::onExit();
}

void TextField::dispatchFieldEvent(EventType type)
{
    // The copy keeps the function alive if the callback replaces the listener while it runs.
    ccTextFieldCallback callback = fieldCallback_;
    if (callback) callback(this, type);
}

void TextField::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (background_.valid()) paintStretched(renderer, nodeToWorld, background_, getContentSize(), drawColor(), std::nullopt);
}

} // namespace engine::ui
