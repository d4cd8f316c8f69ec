// The desktop's multi-line text input: one engine text view laid over the game in the overlay.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/TextView.h"
#include "host/HostServices.h"

#include <array>
#include <string>

namespace host {

// The view lives in the director's overlay node (made here when there is none), so it is drawn
// above every scene and dialog, gets touches before them and outlives scene changes, as a
// native view laid over the game surface would. Rectangles are window pixels (y down), mapped
// through the installed GL view, 1:1 without one. The font size is given in the host's units:
// the view shows it size × the creation scale window pixels high. Values given before
// createTextView are kept and carried onto the view it makes. Main thread only.
//
// While the view holds the keyboard it rises with the form it sits in: the game moves the
// feedback box up by kKeyboardLift design points when the keyboard shows (from 86 below its
// place to 50 above) and keeps the native frame as it was, leaving it to the host to follow.
class DesktopTextViewHelper : public TextViewHelper {
public:
    using Rgba = std::array<int, 4>;
    static constexpr float kKeyboardLift = 136;

    DesktopTextViewHelper() = default;
    ~DesktopTextViewHelper() override;
    DesktopTextViewHelper(const DesktopTextViewHelper&) = delete;
    DesktopTextViewHelper& operator=(const DesktopTextViewHelper&) = delete;

    // Makes a new view, hidden and empty, in place of any earlier one.
    void createTextView(float scale) override;
    void setRect(int x, int y, int width, int height) override;
    void setText(const std::string& text) override;
    // What the view holds, typed text included.
    std::string getText() override;
    void setPlacehold(const std::string& text) override;
    std::string getPlacehold() override { return placeholder_; }
    // Components outside 0-255 are clamped.
    void setTextColor(int r, int g, int b, int a) override;
    void setBackgroundColor(int r, int g, int b, int a) override;
    void setPlaceholdColor(int r, int g, int b, int a) override;
    void setFontSize(float size) override;
    // Hiding lets go of the keyboard.
    void setVisible(bool visible) override;
    // A disabled view takes no touches and lets go of the keyboard.
    void setEnable(bool enabled) override;

    // How far the view rises while it holds the keyboard, in design points.
    void setKeyboardLift(float points);
    bool isLiftedForKeyboard() const { return lifted_; }

    bool isCreated() const { return view_ != nullptr; }
    float getScale() const { return scale_; }
    const std::array<int, 4>& getRect() const { return rect_; }
    const Rgba& getTextColor() const { return textColor_; }
    const Rgba& getBackgroundColor() const { return backgroundColor_; }
    const Rgba& getPlaceholdColor() const { return placeholderColor_; }
    float getFontSize() const { return fontSize_; }
    bool isVisible() const { return visible_; }
    bool isEnabled() const { return enabled_; }
    // The view on screen; nullptr before createTextView.
    engine::ui::TextView* getView() const { return view_.get(); }

private:
    void placeInOverlay();
    void applyFontSize();
    void applyFrame();

    engine::RefPtr<engine::ui::TextView> view_;
    float scale_ = 1.0f;
    std::array<int, 4> rect_{};
    std::string text_;
    std::string placeholder_;
    Rgba textColor_{0, 0, 0, 255};
    Rgba backgroundColor_{0, 0, 0, 0};
    Rgba placeholderColor_{0, 0, 0, 255};
    float fontSize_ = 16.0f;
    bool visible_ = false;
    bool enabled_ = true;
    float lift_ = kKeyboardLift;
    bool lifted_ = false;
};

} // namespace host
