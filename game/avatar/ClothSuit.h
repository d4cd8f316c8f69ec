// Gathers the member items of a clothing suit, downloading the members not yet present.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/avatar/ClothingMaterial.h"

#include <functional>
#include <map>
#include <vector>

namespace engine {
class EventListenerCustom;
} // namespace engine

class ClothSuit : public MaterialBase {
public:
    static constexpr int kCategoryId = 107;
    using MemberList = std::vector<engine::RefPtr<ClothingMaterial>>;
    using Callback = std::function<void(const MemberList&)>;
    // The id of the member that cannot be had (download failed, or not in the catalogue).
    using FailureCallback = std::function<void(int memberId)>;

    static ClothSuit* create();
    ClothSuit() = default;
    ~ClothSuit() override;
    virtual bool init();

    static bool isClothSuit(const MaterialBase* material);
    static bool isClothSuit(int categoryId) { return categoryId == kCategoryId; }

    // Calls `callback` with the members in wearing order once every one is present, at once
    // when they all are. When a member cannot be had, `failure` is called once instead and
    // the suit never completes. A second call restarts the gathering.
    void getMaterials(ClothingMaterial* suit, Callback callback, FailureCallback failure = nullptr);

    const MemberList& getMemberList() const { return members_; }
    int getExpectedCount() const { return expected_; }
    int getDownloadedCount() const { return downloaded_; }

private:
    void removeListeners();
    void startDownload(ClothingMaterial* member);
    void onMemberDownloaded(const std::string& idText, const std::string& status);
    void fail(int memberId);

    int expected_ = 0;
    int downloaded_ = 0;
    Callback callback_;
    FailureCallback failure_;
    bool failed_ = false;
    // Tells results of an earlier gathering from those of the current one.
    unsigned generation_ = 0;
    std::map<int, engine::RefPtr<engine::EventListenerCustom>> listeners_;
    MemberList members_;
};
