// Solid-colour layer drawing.
#include "engine/scene/LayerColor.h"

#include "engine/render/QuadCorners.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

// Keeps the fill as the node's ordinary colour and opacity and draws it as one untextured quad
// over the content size. init and the creators that take a colour end in the three-argument
// initWithColor. draw reads the displayed values each time, so later tints, fades and resizes show
// at the next draw.
LayerColor* LayerColor::create()
{
    return createAutoreleased<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color)) {
        delete layer;
        return nullptr;
    }
    // The object joins the autorelease pool only after init has succeeded, since the failure path
    // deletes it directly.
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::init()
{
    // Alpha 0 becomes opacity 0, so a plain layer stays invisible until its opacity is raised.
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size& size = Director::getInstance()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    // Has to come first: Layer::init sets the window size, which would overwrite the requested
    // one.
    if (!Layer::init()) return false;
    setContentSize({width, height});
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::setCascadeOpacityEnabled(bool)
{
    // Deliberately never cascades.
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const Size& size = getContentSize();
    TexturedQuad quad;
    setQuadPositions(quad, nodeToWorld, {0, 0}, {size.width, size.height});
    quad.texCoords[0] = {0, 1};
    quad.texCoords[1] = {1, 1};
    quad.texCoords[2] = {0, 0};
    quad.texCoords[3] = {1, 0};
    quad.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    renderer.drawQuad(nullptr, quad);
}

} // namespace engine
