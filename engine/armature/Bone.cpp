// Bone display lists.
#include "engine/armature/Bone.h"

#include "engine/armature/Skin.h"
#include "engine/base/Log.h"

namespace engine::armature {

Bone* Bone::create(const BoneData& data, Armature* armature)
{
    return createAutoreleased<Bone>(data, armature);
}

// Displays are stored as data without nodes; a node is built when its slot is first shown. The
// forced change applies the default display even if its index equals the initial `current_`.
bool Bone::init(const BoneData& data, Armature* armature)
{
    if (!Node::init()) return false;
    data_ = data;
    armature_ = armature;
    setName(data.name);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    for (const DisplayData& d : data.displays) displays_.push_back({d, nullptr});
    changeDisplayWithIndex(data.defaultDisplay, true);
    return true;
}

void Bone::addDisplay(const DisplayData& display, int index) { place({display, nullptr}, index); }

void Bone::addDisplay(Node* display, int index)
{
    if (display) place({std::nullopt, display}, index);
}

// A negative index appends. Refilling the current slot shows the new content at once; other slots
// change without visible effect.
void Bone::place(Display display, int index)
{
    if (index < 0) index = getDisplayCount();
    // Callers name the slot they will show next ("add at 1, show 1") also on a bone whose list
    // is shorter: the slots in between stay empty and show nothing.
    if (index >= getDisplayCount()) displays_.resize(index + 1);
    displays_[index] = std::move(display);
    if (index == current_) show(index);
}

void Bone::removeDisplay(int index)
{
    if (index < 0 || index >= getDisplayCount()) return;
    displays_.erase(displays_.begin() + index);
    // Removing the current display hides it rather than showing its neighbour. Removing an earlier
    // one only renumbers: with 2 shown, removing 0 makes it 1 and the node stays attached.
    if (index == current_) show(-1);
    else if (index < current_) --current_;
}

std::optional<DisplayData> Bone::getDisplayData(int index) const
{
    if (index < 0 || index >= getDisplayCount()) return std::nullopt;
    return displays_[index].data;
}

// An index past the end is ignored and the current display stays, while any negative index hides
// it.
void Bone::changeDisplayWithIndex(int index, bool force)
{
    if (index >= getDisplayCount()) return;
    if (index < 0) index = -1;
    if (index == current_ && !force) return;
    show(index);
}

// Returns the slot's node, building it from its data on first use and keeping it for later. A
// failed build is not remembered, so the next show tries again.
Node* Bone::resolve(Display& display)
{
    if (display.node || !display.data) return display.node.get();
    const DisplayData& d = *display.data;
    Skin* skin = d.kind == DisplayData::Kind::SpriteFrame ? Skin::createWithName(d.name) : Skin::create(d.name);
    // An image that cannot be created by path is looked up as a sprite frame of the same name.
    if (!skin && d.kind == DisplayData::Kind::Image) skin = Skin::createWithSpriteFrameName(d.name);
    if (!skin) {
        log("armature: bone \"%s\" cannot show \"%s\"", data_.name.c_str(), d.name.c_str());
        return nullptr;
    }
    skin->setAnchorPoint(d.anchor);
    skin->setPosition(d.transform.x, d.transform.y);
    skin->setRotation(d.transform.rotation);
    skin->setScale(d.transform.scaleX, d.transform.scaleY);
    display.node = skin;
    return skin;
}

void Bone::show(int index)
{
    // Set even when nothing can be resolved, so filling this slot later makes it appear.
    current_ = index;
    Node* next = index >= 0 ? resolve(displays_[index]) : nullptr;
    if (shown_.get() == next) return;
    // Detached without cleanup, because the node may still sit in its slot and be shown again.
    if (shown_) removeChild(shown_, false);
    shown_ = next;
    if (next) {
        // A node handed in by a caller may still hang under another parent, and it can have only
        // one.
        if (next->getParent()) next->removeFromParentAndCleanup(false);
        addChild(next);
    }
}

// Empty when nothing is shown or the shown node is invisible; the bone's own visibility is not
// consulted.
std::optional<Rect> Bone::getDisplayBox() const
{
    if (!shown_ || !shown_->isVisible()) return std::nullopt;
    const Size& size = shown_->getContentSize();
    // Bone space, then the armature's.
    return getNodeToParentTransform().concat(shown_->getNodeToParentTransform()).applyToRect(
        Rect(0, 0, size.width, size.height));
}

} // namespace engine::armature
