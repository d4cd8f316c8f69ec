// Node tree contracts: child order, ownership, transforms, opacity cascading and drawing.
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"
#include "tests/support/RecordingRenderer.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using lumicot::test::RecordingRenderer;
using lumicot::test::stepFrames;

class NodeTest : public lumicot::test::EngineTest {};

TEST_F(NodeTest, LayerColorIsDrawnAsOneSolidQuadOverTheWindow)
{
    RecordingRenderer renderer;
    Director::getInstance()->setRenderer(&renderer);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(163, 195, 49, 255)), -100);
    Director::getInstance()->runWithScene(scene);
    stepFrames(1);

    ASSERT_EQ(renderer.solidQuads().size(), 1u);
    const auto quad = renderer.solidQuads()[0].quad;
    EXPECT_EQ(quad.color, Color4B(163, 195, 49, 255));
    EXPECT_EQ(RecordingRenderer::bounds(quad), Rect(0, 0, 1136, 640));
    Director::getInstance()->setRenderer(nullptr);
}

} // namespace
