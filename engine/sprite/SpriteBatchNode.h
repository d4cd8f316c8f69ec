// A parent for many sprites of one texture, drawn together in one batch.
#pragma once

#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

// Only sprites showing the batch's texture may be added; others are refused (and logged).
// The capacity is a hint of how many children to expect; it grows when exceeded.
class SpriteBatchNode : public Node {
public:
    static constexpr std::size_t kDefaultCapacity = 29;

    static SpriteBatchNode* create(const std::string& file, std::size_t capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture* texture, std::size_t capacity = kDefaultCapacity);
    bool init() override;

    Texture* getTexture() const { return texture_.get(); }
    std::size_t getCapacity() const { return capacity_; }

    void addChild(Node* child) override { addChild(child, child ? child->getLocalZOrder() : 0); }
    void addChild(Node* child, int localZOrder) override { addChild(child, localZOrder, child ? child->getTag() : -1); }
    void addChild(Node* child, int localZOrder, int tag) override;

private:
    RefPtr<Texture> texture_;
    std::size_t capacity_ = kDefaultCapacity;
};

} // namespace engine
