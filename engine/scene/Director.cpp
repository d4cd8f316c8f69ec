// Scene stack bookkeeping, switching with hooks in order, and the frame loop.
#include "engine/scene/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/scheduler/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Runs the scene stack and the per-frame loop. Stack calls only record what should be on top;
// applySceneChanges() later compares that with the entered scene and runs the exit and enter
// hooks, directly or through a transition. During a transition runningScene_ is the transition,
// which is drawn, while enteredScene_ is already the incoming scene. Scenes taken off the stack
// wait in dropped_ until they have stopped running and can be cleaned up.
Director* instance = nullptr;

// A new object starts with one reference and the RefPtr adds another; releasing the first leaves
// the RefPtr as sole owner.
template <typename T>
RefPtr<T> adopt(T* object)
{
    RefPtr<T> held(object);
    object->release();
    return held;
}
} // namespace

Director* Director::getInstance()
{
    if (!instance) {
        instance = new Director();
        // The pointer is set before init() runs, so getInstance() called from within it returns
        // this object instead of making a second one.
        instance->init();
    }
    return instance;
}

void Director::destroyInstance()
{
    if (!instance) return;
    // The pointer stays valid during teardown, because exit and cleanup hooks may still ask for
    // the director.
    instance->teardown();
    delete instance;
    instance = nullptr;
}

Director::Director() = default;
Director::~Director() = default;

void Director::init()
{
    scheduler_ = adopt(new Scheduler());
    actionManager_ = adopt(new ActionManager());
    eventDispatcher_ = adopt(new EventDispatcher());
    ActionManager* actions = actionManager_.get();
    scheduler_->scheduleUpdate(actions, Scheduler::PRIORITY_SYSTEM, false,
                               [actions](float dt) { actions->update(dt); });
    eventDispatcher_->setSceneGraphRootsProvider([this] { return sceneGraphRoots(); });
    touchInput_ = std::make_unique<TouchInput>(eventDispatcher_.get(), [this] { return isInTransition(); });
}

void Director::teardown()
{
    discardMainThreadQueue();
    setOverlayNode(nullptr);
    setNotificationNode(nullptr);
    if (transition_) {
        if (Scene* out = transition_->getOutScene(); out && out->isRunning()) out->onExit();
        transition_->finish();
        transition_ = nullptr;
    }
    if (enteredScene_ && enteredScene_->isRunning()) {
        enteredScene_->onExitTransitionDidStart();
        enteredScene_->onExit();
    }
    for (auto& scene : stack_) scene->cleanup();
    for (auto& scene : dropped_) scene->cleanup();
    if (enteredScene_) enteredScene_->cleanup();
    stack_.clear();
    dropped_.clear();
    pendingTransition_ = nullptr;
    enteredScene_ = nullptr;
    runningScene_ = nullptr;
    touchInput_.reset();
    eventDispatcher_->setSceneGraphRootsProvider(nullptr);
    eventDispatcher_->removeAllEventListeners();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    AutoreleasePool::getInstance().clear();
}

// ---- scene stack ----

void Director::setTopScene(Scene* scene, bool replace)
{
    if (!scene) return;
    RefPtr<Scene> guard(scene);
    auto* transition = dynamic_cast<TransitionScene*>(scene);
    // A transition never goes on the stack itself, only the scene it leads to. A plain scene sets
    // pendingTransition_ to null below and so cancels an earlier request.
    Scene* real = transition ? transition->getInScene() : scene;
    if (replace && !stack_.empty()) {
        // The replaced scene may still be running, so its hooks and cleanup are left to
        // applySceneChanges().
        dropped_.push_back(stack_.back());
        stack_.pop_back();
    }
    stack_.emplace_back(real);
    pendingTransition_ = transition;
}

void Director::runWithScene(Scene* scene)
{
    setTopScene(scene, !stack_.empty());
}

void Director::replaceScene(Scene* scene)
{
    setTopScene(scene, true);
}

void Director::pushScene(Scene* scene)
{
    setTopScene(scene, false);
}

void Director::popScene()
{
    if (stack_.size() <= 1) {
        log("Director::popScene: the root scene stays");
        return;
    }
    dropped_.push_back(stack_.back());
    stack_.pop_back();
    pendingTransition_ = nullptr;
}

void Director::popToRootScene()
{
    while (stack_.size() > 1) popScene();
}

std::vector<Scene*> Director::getSceneStack() const
{
    std::vector<Scene*> scenes;
    for (const auto& scene : stack_) scenes.push_back(scene.get());
    return scenes;
}

bool Director::isOnStack(const Scene* scene) const
{
    return std::any_of(stack_.begin(), stack_.end(), [scene](const auto& s) { return s.get() == scene; });
}

void Director::cleanupDroppedScenes()
{
    std::vector<RefPtr<Scene>> dropped;
    // Cleanup hooks may drop further scenes; swapping lets those go into a fresh list instead of
    // the one being walked.
    dropped.swap(dropped_);
    for (auto& scene : dropped) {
        if (isOnStack(scene.get())) continue;     // pushed back on meanwhile
        if (scene->isRunning()) {                 // still leaving (the out scene of a fade)
            dropped_.push_back(scene);
            continue;
        }
        // Found in the new list, the scene has been queued again during this pass and is left to
        // the next one.
        if (std::find(dropped_.begin(), dropped_.end(), scene) == dropped_.end()) scene->cleanup();
    }
}

void Director::switchTo(Scene* target)
{
    RefPtr<Scene> guard(target);
    RefPtr<Scene> old = enteredScene_;
    if (old && old->isRunning()) {
        old->onExitTransitionDidStart();
        old->onExit();
    }
    // Both fields change before onEnter(), so hooks of the new scene already see it as current.
    // The local references keep both scenes alive meanwhile.
    enteredScene_ = target;
    runningScene_ = target;
    cleanupDroppedScenes();
    if (target) {
        target->onEnter();
        target->onEnterTransitionDidFinish();
    }
}

void Director::applySceneChanges()
{
    // Hooks that lead back here must not start a nested switch, and changes made during a
    // transition wait until it ends.
    if (switching_ || transition_) return;
    switching_ = true;
    // Hooks may change the stack again; follow it until it settles.
    for (int round = 0; round < 16; ++round) {
        Scene* target = stack_.empty() ? nullptr : stack_.back().get();
        if (target == enteredScene_.get()) break;
        RefPtr<TransitionScene> transition;
        // The transition counts only if its scene is still on top. After a push with a fade
        // followed by another plain push, the switch is direct.
        if (pendingTransition_ && pendingTransition_->getInScene() == target) transition = pendingTransition_;
        pendingTransition_ = nullptr;
        // With no entered scene there is nothing to fade from, so the first scene is entered
        // directly.
        if (transition && enteredScene_) {
            RefPtr<Scene> old = enteredScene_;
            transition_ = transition;
            transition->start(old);
            runningScene_ = transition.get();
            if (old->isRunning()) old->onExitTransitionDidStart();
            // The old scene keeps running to be shown in the fade: its onExit() and the new
            // scene's onEnterTransitionDidFinish() come in finishTransition().
            enteredScene_ = target;
            target->onEnter();
            break;
        }
        switchTo(target);
    }
    if (!transition_) {
        pendingTransition_ = nullptr;
        // Catches scenes that were pushed and dropped again before they were ever entered, when no
        // switch took place.
        cleanupDroppedScenes();
    }
    switching_ = false;
}

void Director::finishTransition()
{
    RefPtr<TransitionScene> transition = transition_;
    // The local reference keeps the transition alive until its finish() has run.
    transition_ = nullptr;
    RefPtr<Scene> out = transition->getOutScene();
    if (out && out->isRunning()) out->onExit();
    transition->finish();
    runningScene_ = enteredScene_;
    cleanupDroppedScenes();
    if (enteredScene_) enteredScene_->onEnterTransitionDidFinish();
}

// ---- notification and overlay nodes ----

// Both stand outside the scene stack: entered when set, left when replaced or removed.
static void swapStandingNode(RefPtr<Node>& slot, Node* node)
{
    if (node == slot.get()) return;
    RefPtr<Node> old = slot;
    // The slot is updated before any hook runs, and the local reference holds the old node until
    // its exit hooks are done.
    slot = node;
    if (old && old->isRunning()) {
        old->onExitTransitionDidStart();
        old->onExit();
    }
    if (node) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

void Director::setNotificationNode(Node* node) { swapStandingNode(notificationNode_, node); }

void Director::setOverlayNode(Node* node) { swapStandingNode(overlayNode_, node); }

std::vector<Node*> Director::sceneGraphRoots() const
{
    std::vector<Node*> roots;
    // The entered scene is listed rather than the running one, so during a transition the incoming
    // scene is the root.
    if (enteredScene_) roots.push_back(enteredScene_.get());
    if (notificationNode_) roots.push_back(notificationNode_.get());
    if (overlayNode_) roots.push_back(overlayNode_.get()); // frontmost
    return roots;
}

// ---- frame loop ----

void Director::drawScene(Renderer& renderer)
{
    if (runningScene_) runningScene_->visit(renderer, AffineTransform::IDENTITY);
    if (notificationNode_) notificationNode_->visit(renderer, AffineTransform::IDENTITY);
    if (overlayNode_) overlayNode_->visit(renderer, AffineTransform::IDENTITY);
}

void Director::mainLoop(float dt)
{
    if (!animating_) return;
    drainMainThreadQueue();
    scheduler_->update(dt);
    if (transition_) {
        transition_->advance(dt);
        if (transition_->isFinished()) finishTransition();
    }
    // Changes requested by queued calls, updates or actions take effect here, after those
    // callbacks have returned and before drawing. A transition that ended just above no longer
    // blocks them.
    applySceneChanges();
    if (renderer_) {
        renderer_->beginFrame(clearColor_);
        drawScene(*renderer_);
        renderer_->endFrame();
    }
    // Autoreleased objects made during the frame stay valid through drawing and are let go only
    // now.
    AutoreleasePool::getInstance().clear();
    ++totalFrames_;
}

} // namespace engine
