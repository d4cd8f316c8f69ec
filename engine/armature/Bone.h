// One bone of an armature node: its display list and the display it shows.
#pragma once

#include "engine/armature/ArmatureData.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <optional>
#include <vector>

namespace engine::armature {

class Armature;

// Displays are records (a picture looked up when first shown, so its frames may be loaded
// later) or nodes given in code. The shown display is the bone's only child.
class Bone : public Node {
public:
    static Bone* create(const BoneData& data, Armature* armature);
    // Node's own init stays callable beside this one.
    using Node::init;
    bool init(const BoneData& data, Armature* armature);

    const BoneData& getBoneData() const { return data_; }
    Armature* getArmature() const { return armature_; }

    // At `index`: replaces the display there; past the end the list grows to it, with empty
    // slots between; a negative index appends.
    void addDisplay(const DisplayData& display, int index);
    void addDisplay(Node* display, int index);
    void removeDisplay(int index);
    int getDisplayCount() const { return int(displays_.size()); }
    // −1 shows nothing. Showing the index already shown does nothing unless forced.
    void changeDisplayWithIndex(int index, bool force);
    int getCurrentDisplayIndex() const { return current_; }
    // The node drawn now, nullptr when none.
    Node* getDisplayRenderNode() const { return shown_.get(); }
    // The record of a display, nullopt for a node display or a bad index.
    std::optional<DisplayData> getDisplayData(int index) const;

    // The shown display's rectangle in the armature's space, nullopt when nothing shows.
    std::optional<Rect> getDisplayBox() const;

private:
    struct Display {
        std::optional<DisplayData> data;
        RefPtr<Node> node; // made from the record on first use
    };
    Node* resolve(Display& display);
    void place(Display display, int index);
    void show(int index);

    BoneData data_;
    Armature* armature_ = nullptr; // the armature owns the bone
    std::vector<Display> displays_;
    int current_ = -1;
    RefPtr<Node> shown_;
};

} // namespace engine::armature
