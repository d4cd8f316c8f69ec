// A single-line text input: placeholder, password masking, a length limit and the keyboard.
#pragma once

#include "engine/label/Label.h"
#include "engine/platform/GLView.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// What keyboard notices carry as their user data: where the keyboard is (design points, in
// the visible area) before and after, and how long the change takes.
struct KeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.25f;
};

inline constexpr const char* kKeyboardWillShow = "KEYBOARD_WILL_SHOW";
inline constexpr const char* kKeyboardDidShow = "KEYBOARD_DID_SHOW";
inline constexpr const char* kKeyboardWillHide = "KEYBOARD_WILL_HIDE";
inline constexpr const char* kKeyboardDidHide = "KEYBOARD_DID_HIDE";
inline constexpr const char* kKeyboardChangeFrame = "KEYBOARD_CHANGE_FRAME";

// A tap on the field attaches it to the keyboard (SDL text input through the installed GL
// view); typed text goes into it until it is detached, by code or by the return key. Focus
// posts "KEYBOARD_WILL_SHOW" then "KEYBOARD_DID_SHOW", blur "KEYBOARD_WILL_HIDE" then
// "KEYBOARD_DID_HIDE", as custom events of the director's dispatcher. One field has the
// keyboard at a time.
class TextField : public Widget, public TextInputDelegate {
public:
    enum class EventType { ATTACH_WITH_IME, DETACH_WITH_IME, INSERT_TEXT, DELETE_BACKWARD };
    using ccTextFieldCallback = std::function<void(Ref* sender, EventType type)>;
    static constexpr const char* kPasswordBullet = "\xE2\x80\xA2"; // •

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontFile, float fontSize);
    bool init() override;
    ~TextField() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceHolderColor(const Color4B& color);
    void setTextColor(const Color4B& color);
    void setFontSize(float size);
    float getFontSize() const { return label_->getFontSize(); }
    void setFontName(const std::string& file);
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const { return password_; }
    void setPasswordStyleText(const std::string& bullet);
    // Characters, not bytes; 0 = no limit.
    void setMaxLengthEnabled(bool enabled) { maxLengthEnabled_ = enabled; }
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    void setMaxLength(int length) { maxLength_ = length; }
    int getMaxLength() const { return maxLength_; }
    // A picture behind the text.
    void setBackgroundImage(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void setContentSize(const Size& size) override;

    void attachWithIME();
    void detachWithIME();
    bool isAttached() const { return attached_; }
    static TextField* getAttached();

    void addEventListener(ccTextFieldCallback callback) { fieldCallback_ = std::move(callback); }

    // TextInputDelegate
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void returnPressed() override { detachWithIME(); }

    // What the label shows: the text (masked in password mode), or the placeholder.
    const std::string& getDisplayedText() const { return label_->getString(); }
    Label* getVirtualRenderer() const { return label_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    void onExit() override;

protected:
    void releaseUpEvent() override;
    void onSizeChanged() override;
    // A typed text that ends editing instead of being inserted (a single line: newlines).
    virtual bool endsEditing(const std::string& utf8) const { return utf8 == "\n" || utf8 == "\r"; }

private:
    void refreshLabel();
    void postKeyboard(const char* name, bool shown);
    void dispatchFieldEvent(EventType type);

    Label* label_ = nullptr;
    std::string text_, placeholder_;
    Color4B textColor_ = Color4B::WHITE;
    Color4B placeholderColor_ = Color4B(166, 166, 166, 255);
    bool password_ = false;
    std::string bullet_ = kPasswordBullet;
    bool maxLengthEnabled_ = false;
    int maxLength_ = 0;
    bool sizeSet_ = false;
    bool attached_ = false;
    Picture background_;
    ccTextFieldCallback fieldCallback_;
};

} // namespace engine::ui
