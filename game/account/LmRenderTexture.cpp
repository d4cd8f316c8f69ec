// The snapshot render target.
#include "game/account/LmRenderTexture.h"

#include "engine/base/Log.h"

namespace lm {

// Creates the off-screen target for snapshots, autoreleased, or nullptr when the engine cannot
// initialise it, and writes its picture to a file.
RenderTexture* RenderTexture::create(float width, float height)
{
    auto* texture = new RenderTexture();
    if (!texture->initWithSize(width, height)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

std::string RenderTexture::saveToFile(const std::string& fileName, int imageFormat)
{
    // Only 1 selects PNG; 0 and every other number give JPG.
    return engine::RenderTexture::saveToFile(fileName, imageFormat == 1 ? Format::PNG : Format::JPG);
}

void RenderTexture::onSaveToFile(const std::string& fullPath, bool ok)
{
    if (!ok) engine::log("snapshot: %s could not be written", fullPath.c_str());
}

} // namespace lm
