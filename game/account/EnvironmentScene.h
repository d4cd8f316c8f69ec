// The developer panel: three switches the host reads (announcements, forced updates, network).
#pragma once

#include "engine/ui/Layout.h"

#include <string>

namespace engine::ui {
class Button;
}

class EnvironmentScene : public engine::ui::Layout {
public:
    static constexpr const char* kLayoutFile = "SettingUI_2.json";
    static constexpr const char* kBuildCode = "V1_IPH_LC_1.0.0_2_91ZS_A";
    enum Tag { kPanelTag = 92, kCloseTag = 81, kAnnouncementTag = 1, kForceUpdateTag = 2, kNetworkTag = 4, kBuildCodeTag = 11 };

    static EnvironmentScene* create();
    // The stored value of one of the three switch keys; true for any other key.
    static bool getEnv(const std::string& key);

    void changeButtonTexture(engine::ui::Button* button, bool on);
    void announcement_clicked();
    void forceUpdate_clicked();
    void nexo_clicked();
    void close_button_clicked();
    engine::ui::Button* getButton(int tag) const;

private:
    EnvironmentScene() = default;
    bool initPanel();
    void flip(const char* key, int tag);

    engine::ui::Widget* root_ = nullptr;
};
