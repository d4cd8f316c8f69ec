// The director: the scene stack, the notification and overlay nodes, view metrics and the frame loop.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

#include <memory>
#include <vector>

namespace engine {

class ActionManager;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TouchInput;
class TransitionScene;

// Scene operations change the stack at once, so that several of them made in one call chain
// compose in call order (pop to root, then replace, leaves one scene). The scene that is shown
// follows the stack at the next frame, after the scheduler's update: only then do the hooks of
// the leaving and the entering scene run, so a handler never sees its own scene torn down
// under it. A transition passed to replaceScene or pushScene stands for its incoming scene.
//
// Hook order for a switch: the leaving scene gets onExitTransitionDidStart and onExit (and
// cleanup once it is off the stack), the entering one onEnter and onEnterTransitionDidFinish
// (after the transition when there is one). A scene uncovered by a pop is entered again.
class Director {
public:
    static Director* getInstance();
    // Ends every scene and drops the scheduler, the action manager, the listeners and the
    // functions still queued for the main thread. The next getInstance starts afresh (tests do
    // this between cases).
    static void destroyInstance();

    // Scene stack
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    void popToRootScene();
    // The scene being shown: during a transition the transition itself; nullptr before the
    // first scene has been shown.
    Scene* getRunningScene() const { return runningScene_.get(); }
    // Number of scenes on the stack, the pending operations included.
    std::size_t getSceneCount() const { return stack_.size(); }
    // The stack as it stands after the pending operations, bottom first.
    std::vector<Scene*> getSceneStack() const;
    bool isInTransition() const { return transition_ != nullptr; }

    // Drawn above the running scene (also during transitions) and routed touches before it
    // (after the overlay node); it survives scene changes. nullptr removes it.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return notificationNode_.get(); }
    // What the host lays over the game surface as its own views (a native text input): drawn
    // after the notification node and routed touches before it; it survives scene changes.
    // nullptr removes it.
    void setOverlayNode(Node* node);
    Node* getOverlayNode() const { return overlayNode_.get(); }

    // View metrics, set by the GL view. Under the fixed-height policy the window size and the
    // visible size are equal and the visible origin is (0, 0).
    void setDesignSize(const Size& size) { designSize_ = size; }
    const Size& getDesignSize() const { return designSize_; }
    void setWinSize(const Size& size) { winSize_ = size; }
    const Size& getWinSize() const { return winSize_; }
    void setVisibleSize(const Size& size) { visibleSize_ = size; }
    const Size& getVisibleSize() const { return visibleSize_; }
    void setVisibleOrigin(const Vec2& origin) { visibleOrigin_ = origin; }
    const Vec2& getVisibleOrigin() const { return visibleOrigin_; }

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setClearColor(const Color4B& color) { clearColor_ = color; }
    const Color4B& getClearColor() const { return clearColor_; }

    // Non-owning; nullptr renders nothing (headless tests).
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }

    // One frame: the main-thread queue, the scheduler (timers and actions), the pending
    // scene switch, the render pass, then the autorelease pool. Does nothing while stopped.
    void mainLoop(float dt);
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    unsigned long getTotalFrames() const { return totalFrames_; }

    // Draws the running scene, the notification node and the overlay; mainLoop calls it.
    void drawScene(Renderer& renderer);

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    // Where the platform layer hands in touches.
    TouchInput* getTouchInput() const { return touchInput_.get(); }

    // Runs the pending scene switch now (mainLoop calls it once per frame).
    void applySceneChanges();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    ~Director();

private:
    Director();
    void init();
    void teardown();
    void setTopScene(Scene* scene, bool replace);
    void switchTo(Scene* target);
    void finishTransition();
    void cleanupDroppedScenes();
    bool isOnStack(const Scene* scene) const;
    std::vector<Node*> sceneGraphRoots() const;

    std::vector<RefPtr<Scene>> stack_;
    RefPtr<Scene> runningScene_;       // what is shown (a transition while fading)
    RefPtr<Scene> enteredScene_;       // the real scene that has been entered
    RefPtr<TransitionScene> transition_;
    RefPtr<TransitionScene> pendingTransition_;
    std::vector<RefPtr<Scene>> dropped_; // off the stack, still to be cleaned up
    RefPtr<Node> notificationNode_;
    RefPtr<Node> overlayNode_;

    RefPtr<Scheduler> scheduler_;
    RefPtr<ActionManager> actionManager_;
    RefPtr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<TouchInput> touchInput_;
    Renderer* renderer_ = nullptr;

    Size designSize_{1136, 640};
    Size winSize_{1136, 640};
    Size visibleSize_{1136, 640};
    Vec2 visibleOrigin_;
    double animationInterval_ = 1.0 / 60.0;
    Color4B clearColor_{0, 0, 0, 255};
    bool animating_ = true;
    bool switching_ = false;
    unsigned long totalFrames_ = 0;
};

} // namespace engine
