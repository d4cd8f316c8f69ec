// Fuzz target of the map reader: the input is a map file; whatever it accepts must build its
// layers and answer tile questions without undefined behaviour.
#include "engine/base/AutoreleasePool.h"
#include "engine/tmx/TMXLayer.h"
#include "engine/tmx/TMXMapInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string xml(reinterpret_cast<const char*>(data), size);
    // Tileset files named by the map resolve against the map fixtures.
    if (engine::TMXMapInfo* map = engine::TMXMapInfo::createWithXML(xml, LUMICOT_FIXTURES_DIR "/tmx")) {
        for (const auto& info : map->layers) {
            for (uint32_t gid : info->tiles) {
                if (engine::TMXTilesetInfo* set = map->tilesetForGID(gid)) set->getRectForGID(gid);
            }
            engine::TMXLayer* layer = engine::TMXLayer::create(nullptr, info.get(), map->tileSize, map->orientation);
            if (!layer) continue;
            const engine::Size size = info->layerSize;
            for (engine::Vec2 at : {engine::Vec2(0, 0), engine::Vec2(size.width - 1, size.height - 1),
                                    engine::Vec2(size.width, 0), engine::Vec2(-1, size.height / 2)}) {
                layer->getTileGIDAt(at);
                layer->getPositionAt(at);
            }
        }
    }
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
