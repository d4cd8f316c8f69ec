// The real content the game benches load, each with its own scratch folder.
#pragma once

#include "engine/platform/FileUtils.h"
#include "game/catalogue/ResTable.h"

#include <cstdlib>
#include <string>

namespace bench {

// The shipped content and catalogue, with writes going to a folder of the bench's own under
// TMPDIR so that runs side by side do not share one.
inline void loadContent(const std::string& scratchName)
{
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content"});
    files->setWritablePath(std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + scratchName + "/");
    ResTable::getInstance()->init();
}

} // namespace bench
