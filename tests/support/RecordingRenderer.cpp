// Recording of quads, clips and commands per frame.
#include "tests/support/RecordingRenderer.h"

#include <algorithm>

namespace lumicot::test {

// Keeps what is drawn in memory instead of rendering it. Beginning a frame empties the quad and
// clip lists and the clip depth, so they stay readable after endFrame, while the frame and command
// counters run on. Each quad stores the clip depth at its drawing.
void RecordingRenderer::beginFrame(const engine::Color4B& clearColor)
{
    ++framesBegun_;
    clearColor_ = clearColor;
    quads_.clear();
    clips_.clear();
    clipDepth_ = 0;
}

void RecordingRenderer::endFrame()
{
    ++framesEnded_;
}

void RecordingRenderer::drawQuad(engine::Texture* texture, const engine::TexturedQuad& quad)
{
    quads_.push_back({texture, quad, clipDepth_});
}

void RecordingRenderer::pushClip(const engine::Rect& worldRect)
{
    // The quad count places the clip among the quads: a push after two quads stores 2, so it
    // affects quads from index 2 on.
    clips_.push_back({worldRect, true, quads_.size()});
    ++clipDepth_;
}

void RecordingRenderer::popClip()
{
    clips_.push_back({{}, false, quads_.size()});
    --clipDepth_;
}

void RecordingRenderer::addCommand(std::function<void()> command)
{
    ++commandsRun_;
    // An empty function is counted but not called.
    if (command) command();
}

std::vector<RecordingRenderer::Quad> RecordingRenderer::solidQuads() const
{
    std::vector<Quad> solid;
    std::copy_if(quads_.begin(), quads_.end(), std::back_inserter(solid),
                 [](const Quad& q) { return q.texture == nullptr; });
    return solid;
}

engine::Rect RecordingRenderer::bounds(const engine::TexturedQuad& quad)
{
    // Starting from a corner, not zero, keeps the origin out of the bounds.
    float minX = quad.positions[0].x, maxX = minX, minY = quad.positions[0].y, maxY = minY;
    for (const auto& p : quad.positions) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace lumicot::test
