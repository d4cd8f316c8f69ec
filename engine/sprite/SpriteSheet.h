// Loads the frames of a .plist sprite-sheet index into the sprite-frame cache, and drops them.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Resolves the index through the search paths and its atlas picture next to it. Returns
// false (and logs why) when either is missing or the index is malformed; nothing is added
// then. Loading an index again replaces its frames.
bool addSpriteFramesWithFile(const std::string& plistPath);
// The same with the atlas picture named by the caller instead of the index.
bool addSpriteFramesWithFile(const std::string& plistPath, const std::string& texturePath);
// Drops every frame the index names; a missing index removes nothing.
void removeSpriteFramesFromFile(const std::string& plistPath);
// The frame names of an index (empty when it cannot be read).
std::vector<std::string> spriteFrameNamesOfFile(const std::string& plistPath);

} // namespace engine
