// Scene set-up.
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

// Sizes a scene to the window once, at init, keeping the centre as pivot for scaling and rotation.
Scene* Scene::create()
{
    return createAutoreleased<Scene>();
}

bool Scene::init()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
    return Node::init();
}

} // namespace engine
