// The avatar node: two armature views dressed from a model, facing, motions and actions.
#pragma once

#include "engine/actions/Action.h"
#include "engine/armature/Armature.h"
#include "engine/base/RefPtr.h"
#include "engine/label/Label.h"
#include "engine/sprite/Sprite.h"
#include "game/avatar/CharacterModel.h"
#include "game/room/IsometricObject3D.h"
#include "game/room/SingleTouchDelegate.h"

#include <string>
#include <vector>

// The node's own content size stays zero: its position is the point between the feet,
// whatever anchor a caller gives it.
class Character : public engine::Sprite,
                  public IsometricObject3D,
                  public CharacterModelDelegate,
                  public SingleTouchDelegate {
public:
    using ActionList = std::vector<engine::RefPtr<engine::FiniteTimeAction>>;

    // nullptr without a model or when an armature export is missing.
    static Character* create(CharacterModel* model);
    // Atlases are loaded once per process; this forgets which were (the content root changed).
    static void clearAtlasCache();
    ~Character() override;

    virtual bool initWithModel(CharacterModel* model);
    virtual void onFrameEvent(engine::armature::Bone* bone, const std::string& event, int frameIndex,
                              int currentFrameIndex);
    virtual void onMovementEvent(engine::armature::Armature* armature, engine::armature::MovementEventType kind,
                                 const std::string& movement);
    virtual void onRewardEvent(engine::armature::Armature* armature, engine::armature::MovementEventType kind,
                               const std::string& movement);
    void dressChanged(const FineryMap& items, bool fillDefaults) override;
    // The avatar takes no touches of its own: taps go through to the room under it.
    bool onTouchBegan(engine::Touch*, engine::Event*) override { return false; }

    // ---- dressing
    CharacterModel* getModel() const { return model_.get(); }
    void refreshDress();
    engine::RefPtr<ClothingMaterial> changeFace(ClothingMaterial* material);
    void changeExpression(const std::string& name);
    const std::string& getExpression() const { return expression_; }
    // The model's change lists without the built-in defaults.
    CustomizeOperation::ChangeList tryDress(ClothingMaterial* material, bool notify);
    CustomizeOperation::ChangeList unTryDress(ClothingMaterial* material, bool notify);
    void trySuit(const CharacterModel::MaterialList& list);
    std::vector<KessaHouse::Protocol_FineryItem> getAllTry() const;
    void saveAllTry();
    bool isClothChanged() const;
    bool isDressPuton(ClothingMaterial* material) const;
    bool isFaceOn(ClothingMaterial* material) const;
    int getGender() const;
    void tempTakeOffDress();
    void restoreFromTempDress();
    bool isTakeOff() const { return takeOff_; }
    // Front view only: the record at display index 1 of that bone, shown.
    void changeDisplay(const std::string& bone, const engine::armature::DisplayData& display);
    const std::vector<std::string>& getClothingBones() const { return clothingBones_; }

    // ---- behaviour
    bool setMotionState(const std::string& name);
    const std::string& getMotionState() const { return motion_; }
    void setMotionSpeed(float speed);
    void setDirection(bool left, bool front);
    void autoSetDirection(const engine::Vec2& target);
    void setRoleScale(float scale);
    float getRoleScale() const { return roleScale_; }
    engine::Size getRoleSize() const;
    bool isLeft() const { return left_; }
    bool isFront() const { return front_; }
    void startAction(const ActionList& actions, bool appendStand);
    void stopMoveAction(bool flag = true);
    bool isActionRunning() const { return sequence_ != nullptr; }
    // Above the head: at y = the front view's drawn height + half the node's height.
    void addBubble(engine::Node* node);
    // Plays the task reward above the head until its movement completes. The animation is
    // made by the caller (the tasks sit above the avatars); nullptr does nothing.
    void showReward(engine::armature::Armature* reward);
    engine::armature::Armature* getReward() const { return reward_.get(); }
    void showKessaBubble();
    void removeTheKessaBubble(float delay);
    void rollText(float delay);
    engine::Node* getKessaBubble() const { return bubble_.get(); }
    engine::Label* getKessaLabel() const { return label_.get(); }
    void hideShadow();
    void showShadow();
    engine::Sprite* getShadow() const { return shadow_.get(); }

    engine::armature::Armature* getFrontArmature() const { return frontView_.get(); }
    engine::armature::Armature* getBackArmature() const { return backView_.get(); }
    engine::armature::Armature* getVisibleArmature() const;
    // The height the front view is drawn at (its box in this node's space).
    float getFrontHeight() const;

    // The activity this avatar is busy at (set by the room actions), else nullptr.
    engine::Node* getActivitySprite() const { return activitySprite_; }
    void setActivitySprite(engine::Node* sprite) { activitySprite_ = sprite; }

private:
    engine::armature::Bone* findBone(const std::string& name) const;
    void initBoneNameList(engine::armature::Armature* armature);
    void applyScale(bool mirrored);
    void loadAtlas(FineryItem* item);
    void fillDefaults(const FineryMap& shown, bool hatOn);
    bool showItem(FineryItem* item, bool hatOn, bool onlyEmptyBones);
    void showSkin(engine::armature::Bone* bone, const std::string& file);
    void changeExpressionFromEvent(const std::string& name);

    engine::RefPtr<CharacterModel> model_;
    engine::RefPtr<engine::armature::Armature> frontView_;
    engine::RefPtr<engine::armature::Armature> backView_;
    engine::RefPtr<engine::Sprite> shadow_;
    std::vector<std::string> clothingBones_;
    std::vector<std::string> loadedImages_;
    bool takeOff_ = false;
    std::string expression_;
    std::string lastHeadEvent_;

    bool left_ = true;
    bool front_ = true;
    bool mirrored_ = true;
    float roleScale_ = 1;
    std::string motion_;
    engine::RefPtr<engine::Node> bubble_;
    engine::RefPtr<engine::Label> label_;
    ActionList actions_;
    engine::RefPtr<engine::Action> sequence_;
    engine::Node* activitySprite_ = nullptr; // the room holds it
    engine::RefPtr<engine::armature::Armature> reward_;
};
