// SpriteBatchNode child checks; the renderer batches the children's quads of one texture.
#include "engine/sprite/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/Sprite.h"

namespace engine {

// Builds a parent node tied to one texture and admits only children showing that texture. Creating
// from a file loads the picture through the texture cache and joins the texture path, which sets
// the texture and capacity once the node exists. From then on addChild compares each child's
// texture with the stored one by pointer, so an equal picture loaded as a second texture is
// refused.
SpriteBatchNode* SpriteBatchNode::create(const std::string& file, std::size_t capacity)
{
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    Texture* texture = TextureCache::getInstance().addImage(full.empty() ? file : full);
    return texture ? createWithTexture(texture, capacity) : nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture* texture, std::size_t capacity)
{
    if (!texture) return nullptr;
    SpriteBatchNode* batch = createAutoreleased<SpriteBatchNode>();
    batch->texture_ = texture;
    batch->capacity_ = capacity > 0 ? capacity : kDefaultCapacity;
    return batch;
}

bool SpriteBatchNode::init()
{
    if (!Node::init()) return false;
    setAnchorPoint({0, 0});
    return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag)
{
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite || sprite->getTexture() != texture_.get()) {
        log("SpriteBatchNode: only sprites of the batch's texture can be added");
        return;
    }
    // Integer growth by a third: 29 becomes 29 * 4 / 3 + 1 = 39. The + 1 keeps small values
    // moving, since 1 * 4 / 3 is still 1.
    if (getChildrenCount() >= capacity_) capacity_ = capacity_ * 4 / 3 + 1;
    Node::addChild(child, localZOrder, tag);
}

} // namespace engine
