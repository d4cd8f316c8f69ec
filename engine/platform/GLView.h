// The window: design resolution, the renderer, and SDL input turned into touches and text.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/events/Event.h"
#include "engine/events/TouchInput.h"
#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class ResolutionPolicy {
    // The design height fills the window's height; the visible width follows its aspect ratio.
    FIXED_HEIGHT,
};

// Receives typed text while a text field has asked for the keyboard.
class TextInputDelegate {
public:
    virtual ~TextInputDelegate() = default;
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    // Text being composed by an input method, not yet committed ("" when it ends).
    virtual void setMarkedText(const std::string& utf8) {}
    virtual void returnPressed() {}
};

class GLView : public Ref {
public:
    using TouchPhase = EventTouch::EventCode;
    using TouchHandler = std::function<void(TouchPhase, const std::vector<TouchPoint>&)>;

    static constexpr int kDefaultWidth = 1136;
    static constexpr int kDefaultHeight = 640;
    static constexpr int kMouseTouchId = 0;
    static constexpr int kPinchTouchIds[2] = {1, 2};
    // Fingers of a touch screen get ids from here on, in the order they come down.
    static constexpr int kFirstFingerTouchId = 10;
    // Half the distance between the two fingers of a wheel pinch, and the spread of one step.
    static constexpr float kPinchRadius = 100.0f;
    static constexpr float kPinchStep = 1.1f;

    // A window of 1136 × 640 pixels titled `title`; nullptr when no window or renderer can be
    // made. `forceSoftware` (or LUMICOT_RENDERER=software) skips the GL back ends.
    static GLView* create(const std::string& title, bool forceSoftware = false);
    static GLView* createWithFrameSize(const std::string& title, const Size& frameSize, bool forceSoftware = false);
    GLView() = default;
    ~GLView() override;
    bool init() { return true; }
    bool initWithFrameSize(const std::string& title, const Size& frameSize, bool forceSoftware);

    // The view the engine draws into and takes input from: wires the director's renderer,
    // view metrics and touch input to `view` (retained; nullptr uninstalls).
    static void install(GLView* view);
    static GLView* getInstalled();

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    // The window in pixels.
    Size getFrameSize() const;
    Size getVisibleSize() const { return visibleSize_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // Pixels per design point (equal under the fixed-height policy).
    float getScaleX() const { return scale_; }
    float getScaleY() const { return scale_; }
    // Window pixels (y down) to design points (y up) and back.
    Vec2 viewToDesign(const Vec2& view) const;
    Vec2 designToView(const Vec2& design) const;

    SdlRenderer* getRenderer() const { return renderer_.get(); }
    SDL_Window* getWindow() const { return window_; }
    bool saveScreenshot(const std::string& path) { return renderer_ && renderer_->saveScreenshot(path); }

    // Where touches go; the director's touch input unless replaced.
    void setTouchHandler(TouchHandler handler) { touchHandler_ = std::move(handler); }
    void handleTouches(TouchPhase phase, const std::vector<TouchPoint>& touches);
    // One touch at a design point (scripts and tests).
    void injectTouch(TouchPhase phase, int id, const Vec2& designPoint);

    // Opens or closes the keyboard for a text field; text goes to `delegate` while open.
    void setIMEKeyboardState(bool open, TextInputDelegate* delegate = nullptr);
    bool isIMEKeyboardOpen() const { return textDelegate_ != nullptr; }

    // Mouse, wheel, touch-screen fingers, text and key events; true when the event was used. Window events belong
    // to the application.
    bool handleEvent(const SDL_Event& event);

    // Follows a change of the window's size (and tells the director when installed).
    void updateMetrics();

private:
    void pinch(const Vec2& centreInView, float steps);
    // SDL reports the mouse in window coordinates, which differ from pixels on dense screens.
    Vec2 windowToView(float x, float y) const;

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    Size designSize_{kDefaultWidth, kDefaultHeight};
    Size visibleSize_{kDefaultWidth, kDefaultHeight};
    float scale_ = 1.0f;
    bool mouseDown_ = false;
    std::map<int64_t, int> fingers_;
    int nextFingerId_ = kFirstFingerTouchId;
    TouchHandler touchHandler_;
    TextInputDelegate* textDelegate_ = nullptr;
};

} // namespace engine
