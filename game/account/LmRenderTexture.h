// The snapshot render target: its save returns the file's full path at once.
#pragma once

#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

#include <string>

namespace lm {

// The engine target writes the whole file inside saveToFile, so a snapshot's file exists
// before anything scheduled after the save can run.
class RenderTexture : public engine::RenderTexture {
public:
    static RenderTexture* create(float width, float height);

    using engine::RenderTexture::saveToFile;
    // The writable directory followed by `fileName`; the type follows the name's extension.
    std::string saveToFile(const std::string& fileName, int imageFormat);

protected:
    void onSaveToFile(const std::string& fullPath, bool ok) override;
};

} // namespace lm
