// The data of one tile layer.
#include "engine/tmx/TMXLayerInfo.h"

#include "engine/base/RefPtr.h"

namespace engine {

TMXLayerInfo* TMXLayerInfo::create() { return createAutoreleased<TMXLayerInfo>(); }

} // namespace engine
