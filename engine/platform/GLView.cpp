// Window creation, the fixed-height policy, and mouse, wheel and keyboard input.
#include "engine/platform/GLView.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"

#include <cmath>

namespace engine {

namespace {
// Opens an SDL window with its renderer, derives the scale from the frame height and turns SDL
// events into touches and text. Mouse positions pass through windowToView into view pixels and
// through viewToDesign into design points, and every touch leaves through handleTouches.
// updateMetrics recomputes scale_ and visibleSize_, but only the view held in installedView passes
// them on to the director. A view is therefore created first and installed afterwards, when
// install runs updateMetrics again.
RefPtr<GLView> installedView;
} // namespace

void GLView::install(GLView* view)
{
    Director* director = Director::getInstance();
    // Clears the director's renderer only if it still belongs to the outgoing view. This comes
    // before the assignment, which may drop the last reference and destroy that view with its
    // renderer.
    if (installedView && director->getRenderer() == installedView->getRenderer()) director->setRenderer(nullptr);
    installedView = view;
    if (view) view->updateMetrics();
}

GLView* GLView::getInstalled()
{
    return installedView.get();
}

GLView* GLView::create(const std::string& title, bool forceSoftware)
{
    return createWithFrameSize(title, Size(kDefaultWidth, kDefaultHeight), forceSoftware);
}

GLView* GLView::createWithFrameSize(const std::string& title, const Size& frameSize, bool forceSoftware)
{
    auto* view = new GLView();
    if (!view->initWithFrameSize(title, frameSize, forceSoftware)) {
        // Deleted directly because the view has not been handed to autorelease yet.
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLView::~GLView()
{
    // The renderer goes before the window it draws into; left to member destruction, it would
    // outlive the window.
    renderer_.reset();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return; // the window went with the video subsystem
    if (textDelegate_) SDL_StopTextInput();
    if (window_) SDL_DestroyWindow(window_);
}

bool GLView::initWithFrameSize(const std::string& title, const Size& frameSize, bool forceSoftware)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("GLView: no video: %s", SDL_GetError());
        return false;
    }
    int w = int(frameSize.width), h = int(frameSize.height);
    // With high DPI allowed, the frame can hold more pixels than the window has units, which is
    // why windowToView has to scale.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               flags | SdlRenderer::windowFlags(forceSoftware));
    if (!window_) {
        // Without a GL surface the software back end still works; the GL ones would try to
        // recreate the window and fail again.
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        forceSoftware = true;
    }
    if (!window_) {
        log("GLView: no window: %s", SDL_GetError());
        return false;
    }
    renderer_ = SdlRenderer::create(window_, forceSoftware);
    if (!renderer_) return false;
    SDL_StopTextInput(); // SDL starts with text input on; fields open it when they need it
    // Computes the first metrics, which need the renderer for the frame size.
    setDesignResolutionSize(designSize_.width, designSize_.height, ResolutionPolicy::FIXED_HEIGHT);
    return true;
}

Size GLView::getFrameSize() const
{
    if (!renderer_) return Size::ZERO;
    return Size(float(renderer_->getPixelsWide()), float(renderer_->getPixelsHigh()));
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy)
{
    designSize_ = Size(width, height);
    updateMetrics();
}

void GLView::updateMetrics()
{
    Size frame = getFrameSize();
    // A frame without height, or a view without a renderer, keeps the previous metrics and avoids
    // dividing by zero.
    if (frame.height <= 0 || designSize_.height <= 0) return;
    // With a design height of 640, a 2560 × 1280 frame gives scale 2 and a visible size of 1280 ×
    // 640.
    scale_ = frame.height / designSize_.height;
    visibleSize_ = Size(frame.width / scale_, designSize_.height);
    if (renderer_) renderer_->setDesignScale(scale_);
    if (installedView.get() == this) {
        Director* director = Director::getInstance();
        director->setRenderer(renderer_.get());
        director->setDesignSize(designSize_);
        director->setWinSize(visibleSize_);
        director->setVisibleSize(visibleSize_);
        director->setVisibleOrigin(getVisibleOrigin());
    }
}

Vec2 GLView::viewToDesign(const Vec2& view) const
{
    Size frame = getFrameSize();
    // The y axis flips here: at scale 2 and frame height 1280, view (200, 280) becomes design
    // (100, 500). designToView is the exact reverse, so both must change together.
    return {view.x / scale_, (frame.height - view.y) / scale_};
}

Vec2 GLView::designToView(const Vec2& design) const
{
    Size frame = getFrameSize();
    return {design.x * scale_, frame.height - design.y * scale_};
}

Vec2 GLView::windowToView(float x, float y) const
{
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    Size frame = getFrameSize();
    if (ww <= 0 || wh <= 0) return {x, y};
    // A 1136 × 640 window with a 2272 × 1280 frame turns mouse (100, 50) into (200, 100).
    return {x * frame.width / float(ww), y * frame.height / float(wh)};
}

void GLView::handleTouches(TouchPhase phase, const std::vector<TouchPoint>& touches)
{
    // A custom handler replaces the director's touch input, which then sees none of these touches.
    // With neither present the touches are dropped.
    if (touchHandler_) {
        touchHandler_(phase, touches);
    } else if (TouchInput* input = Director::getInstance()->getTouchInput()) {
        input->handleTouches(phase, touches);
    }
}

void GLView::injectTouch(TouchPhase phase, int id, const Vec2& designPoint)
{
    handleTouches(phase, {TouchPoint{id, designPoint, designToView(designPoint)}});
}

void GLView::pinch(const Vec2& centreInView, float steps)
{
    // Two fingers on a horizontal line through the cursor move apart to zoom in, together to
    // zoom out, every event holding both. As with real fingers, a first move at the starting
    // spread comes before the move to the new one: pinch recognisers take their start
    // distance from the first move.
    Vec2 centre = viewToDesign(centreInView);
    // The radius is in design points, and the power makes steps multiply: one step in goes from
    // 100 to 110, one step out from 100 to about 90.9.
    float from = kPinchRadius, to = kPinchRadius * std::pow(kPinchStep, steps);
    auto fingers = [&](float radius) {
        std::vector<TouchPoint> points;
        for (int i = 0; i < 2; ++i) {
            Vec2 at = centre + Vec2(i == 0 ? -radius : radius, 0);
            points.push_back({kPinchTouchIds[i], at, designToView(at)});
        }
        return points;
    };
    handleTouches(TouchPhase::BEGAN, fingers(from));
    handleTouches(TouchPhase::MOVED, fingers(from));
    handleTouches(TouchPhase::MOVED, fingers(to));
    handleTouches(TouchPhase::ENDED, fingers(to));
}

void GLView::setIMEKeyboardState(bool open, TextInputDelegate* delegate)
{
    // Opening without a delegate counts as closing. The delegate is held as a plain pointer, so it
    // must close the keyboard before it is destroyed.
    if (open && delegate) {
        textDelegate_ = delegate;
        SDL_StartTextInput();
    } else {
        textDelegate_ = nullptr;
        SDL_StopTextInput();
    }
}

bool GLView::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // SDL also reports touch-screen fingers as a mouse with the id SDL_TOUCH_MOUSEID. Those
        // are refused here and below, or a finger would arrive twice.
        if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) return false;
        mouseDown_ = true;
        {
            Vec2 view = windowToView(float(event.button.x), float(event.button.y));
            handleTouches(TouchPhase::BEGAN, {{kMouseTouchId, viewToDesign(view), view}});
        }
        return true;
    case SDL_MOUSEMOTION:
        if (!mouseDown_ || event.motion.which == SDL_TOUCH_MOUSEID) return false;
        {
            Vec2 view = windowToView(float(event.motion.x), float(event.motion.y));
            handleTouches(TouchPhase::MOVED, {{kMouseTouchId, viewToDesign(view), view}});
        }
        return true;
    case SDL_MOUSEBUTTONUP:
        // A release counts only after a press seen here, so each ENDED has its BEGAN.
        if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_ || event.button.which == SDL_TOUCH_MOUSEID) return false;
        mouseDown_ = false;
        {
            Vec2 view = windowToView(float(event.button.x), float(event.button.y));
            handleTouches(TouchPhase::ENDED, {{kMouseTouchId, viewToDesign(view), view}});
        }
        return true;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.y == 0) return false;
        // SDL negates the wheel values when the direction is flipped, so negating again restores
        // the physical direction.
        int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        Vec2 view = windowToView(float(event.wheel.mouseX), float(event.wheel.mouseY));
        // Each step is a complete gesture from BEGAN to ENDED; a wheel value of 3 sends three
        // pinches.
        for (int i = 0; i < std::abs(steps); ++i) pinch(view, steps > 0 ? 1.0f : -1.0f);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        auto known = fingers_.find(event.tfinger.fingerId);
        // Movement or release of a finger whose press was not seen has no id to go with it.
        if (event.type != SDL_FINGERDOWN && known == fingers_.end()) return false;
        int id = 0;
        if (event.type == SDL_FINGERDOWN) {
            // Ids are not reused while any finger is down: after 10 and 11, lifting 10 makes the
            // next finger 12. Numbering returns to 10 once all are up.
            id = fingers_[event.tfinger.fingerId] = nextFingerId_++;
        } else {
            id = known->second;
        }
        // The id was copied above, since erasing invalidates the iterator.
        if (event.type == SDL_FINGERUP) fingers_.erase(event.tfinger.fingerId);
        if (fingers_.empty()) nextFingerId_ = kFirstFingerTouchId;
        Size frame = getFrameSize();
        // SDL gives finger positions as fractions of the window, so they scale straight to pixels
        // without windowToView.
        Vec2 view{event.tfinger.x * frame.width, event.tfinger.y * frame.height};
        TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::BEGAN
                           : event.type == SDL_FINGERUP ? TouchPhase::ENDED : TouchPhase::MOVED;
        handleTouches(phase, {{id, viewToDesign(view), view}});
        return true;
    }
    case SDL_TEXTINPUT:
        if (!textDelegate_) return false;
        textDelegate_->insertText(event.text.text);
        return true;
    case SDL_TEXTEDITING:
        if (!textDelegate_) return false;
        textDelegate_->setMarkedText(event.edit.text);
        return true;
    case SDL_KEYDOWN:
        if (!textDelegate_) return false;
        // Backspace and return do not arrive as text input, so they are taken from key events.
        // Other keys stay unused here, as their characters come through SDL_TEXTINPUT.
        if (event.key.keysym.sym == SDLK_BACKSPACE) {
            textDelegate_->deleteBackward();
            return true;
        }
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
            textDelegate_->returnPressed();
            return true;
        }
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateMetrics();
        // Reported as unused even after the metrics were updated, so the application still handles
        // window events.
        return false;
    default:
        return false;
    }
}

} // namespace engine
