// Transition timing and the fade through a colour.
#include "engine/scene/TransitionScene.h"

#include "engine/render/QuadCorners.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Draws two scenes as one picture while a clock runs. Initialisation stores the incoming scene,
// start sets the outgoing one and zeroes the clock, advance adds frame time, and the fades turn
// the elapsed share into alpha in their visit. Neither scene is added as a child, so the visits
// draw them directly; they rely on the incoming one being set, which is why initialisation refuses
// null.
bool TransitionScene::initWithDuration(float duration, Scene* inScene)
{
    if (!inScene || !Scene::init()) return false;
    duration_ = std::max(0.0f, duration);
    inScene_ = inScene;
    return true;
}

float TransitionScene::getProgress() const
{
    // A zero duration counts as complete at once, which also avoids a division by zero. The clamp
    // holds the end value: 0.6 elapsed of 0.5 gives 1.
    return duration_ > 0 ? std::clamp(elapsed_ / duration_, 0.0f, 1.0f) : 1.0f;
}

void TransitionScene::start(Scene* outScene)
{
    outScene_ = outScene;
    elapsed_ = 0;
}

void TransitionScene::advance(float dt)
{
    elapsed_ += dt;
}

void TransitionScene::finish()
{
    // Releases this transition's hold on the outgoing scene; the null checks in the visits then
    // skip it.
    outScene_ = nullptr;
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (outScene_) outScene_->visit(renderer, parentToWorld);
    inScene_->visit(renderer, parentToWorld);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene)
{
    return create(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    auto* transition = new TransitionFade();
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->fadeColor_ = color;
    transition->autorelease();
    return transition;
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    float progress = getProgress();
    float cover;
    // The scenes swap at the midpoint, where the cover is opaque and hides the change: progress
    // 0.25 gives cover 0.5 over the old scene, 0.75 gives 0.5 over the new.
    if (progress < 0.5f) {
        if (outScene_) outScene_->visit(renderer, parentToWorld);
        cover = progress * 2;
    } else {
        inScene_->visit(renderer, parentToWorld);
        cover = (1 - progress) * 2;
    }
    const Size& size = Director::getInstance()->getWinSize();
    TexturedQuad quad;
    setQuadPositions(quad, parentToWorld, {0, 0}, {size.width, size.height});
    quad.color = Color4B(fadeColor_, static_cast<uint8_t>(std::lround(std::clamp(cover, 0.0f, 1.0f) * 255)));
    // Comes after the scene so that it lies on top. At progress 0 and 1 the alpha is 0 and no quad
    // is sent.
    if (quad.color.a > 0) renderer.drawQuad(nullptr, quad);
}

namespace {

// Passes everything on with each quad's alpha scaled.
class AlphaScalingRenderer : public Renderer {
public:
    AlphaScalingRenderer(Renderer& target, float alpha) : target_(target), alpha_(alpha) {}
    void beginFrame(const Color4B&) override {}
    void endFrame() override {}
    void drawQuad(Texture* texture, const TexturedQuad& quad) override
    {
        TexturedQuad scaled = quad;
        // An alpha of 200 at progress 0.25 becomes 50.
        scaled.color.a = static_cast<uint8_t>(std::lround(quad.color.a * alpha_));
        if (scaled.color.a > 0) target_.drawQuad(texture, scaled);
    }
    void pushClip(const Rect& worldRect) override { target_.pushClip(worldRect); }
    void popClip() override { target_.popClip(); }
    void addCommand(std::function<void()> command) override { target_.addCommand(std::move(command)); }

private:
    Renderer& target_;
    float alpha_;
};

} // namespace

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene)
{
    auto* transition = new TransitionCrossFade();
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

void TransitionCrossFade::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    float progress = getProgress();
    if (outScene_ && progress < 1.0f) outScene_->visit(renderer, parentToWorld);
    // Holds a reference to the renderer, so it must not outlive this visit.
    AlphaScalingRenderer fading(renderer, progress);
    inScene_->visit(fading, parentToWorld);
}

} // namespace engine
