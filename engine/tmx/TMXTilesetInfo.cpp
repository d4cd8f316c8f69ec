// A tileset of a map: one image cut into tiles, or one image per tile.
#include "engine/tmx/TMXTilesetInfo.h"

#include "engine/base/RefPtr.h"

namespace engine {

TMXTilesetInfo* TMXTilesetInfo::create() { return createAutoreleased<TMXTilesetInfo>(); }

Rect TMXTilesetInfo::getRectForGID(uint32_t gid, const Size& imagePixels) const
{
    const uint32_t local = (gid & ~kTMXFlipFlags) - firstGid;
    const float step = tileSize.width + float(spacing);
    const int columns = step > 0 ? int((imagePixels.width - 2 * float(margin) + float(spacing)) / step) : 0;
    if (columns <= 0) return {float(margin), float(margin), tileSize.width, tileSize.height};
    const float x = float(margin) + float(local % uint32_t(columns)) * step;
    const float y = float(margin) + float(local / uint32_t(columns)) * (tileSize.height + float(spacing));
    return {x, y, tileSize.width, tileSize.height};
}

} // namespace engine
