// Scene transitions: a scene shown while the director switches from one scene to the next.
#pragma once

#include "engine/scene/Scene.h"

namespace engine {

// Handed to replaceScene or pushScene in place of the incoming scene. The director drives it:
// the incoming scene is entered when the transition starts, the outgoing one left when it ends.
class TransitionScene : public Scene {
public:
    bool initWithDuration(float duration, Scene* inScene);

    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }
    // Progress from 0 to 1.
    float getProgress() const;
    bool isFinished() const { return elapsed_ >= duration_; }

    // Director only.
    void start(Scene* outScene);
    void advance(float dt);
    void finish();

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 0;
    float elapsed_ = 0;
};

// Fades the outgoing scene into a colour (black by default) over the first half, then the
// incoming scene out of it over the second half.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);

    const Color3B& getFadeColor() const { return fadeColor_; }
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

private:
    Color3B fadeColor_ = Color3B::BLACK;
};

// Cross-fade: the outgoing scene is drawn as it is and the incoming one over it, every quad's
// alpha scaled by the progress. With an opaque incoming scene this blends the two pictures
// from the old to the new; overlapping translucent parts of the incoming scene show a little
// of the old one until the end, which a blend through render targets would not.
class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float duration, Scene* scene);
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
};

} // namespace engine
