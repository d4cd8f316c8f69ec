// The verification-code dialog: the code picture, a field, "看不清" and "确定".
#pragma once

#include "engine/ui/Layout.h"

#include <functional>
#include <string>

namespace engine::ui {
class Button;
class ImageView;
class TextField;
} // namespace engine::ui

class RefreshCodeDialogLayer : public engine::ui::Layout {
public:
    static constexpr const char* kText =
        "Mivo安全中心温馨提示：\n\n该帐号存在安全风险，为了你的\n帐号安全，请你填写验证码。";
    static constexpr const char* kPlaceholder = "请输入验证码";
    static constexpr const char* kFieldBackground = "userinterface/launch/login_input_default.png";

    static RefreshCodeDialogLayer* create(const std::string& picturePath);
    // Drops the cached picture and loads the file again (the host rewrote it at the same path);
    // the field is emptied, its text was for the old picture.
    void reloadPicture();
    void setRefreshCallback(std::function<void()> callback) { refresh_ = std::move(callback); }
    void setCommitCallback(std::function<void(const std::string& code)> callback) { commit_ = std::move(callback); }

    const std::string& getPicturePath() const { return path_; }
    engine::ui::ImageView* getPicture() const { return picture_; }
    engine::ui::TextField* getField() const { return field_; }
    engine::ui::Button* getRefreshButton() const { return refreshButton_; }
    engine::ui::Button* getCommitButton() const { return commitButton_; }
    int getPictureLoads() const { return loads_; }

private:
    bool initDialog(const std::string& picturePath);

    std::string path_;
    engine::ui::ImageView* picture_ = nullptr;
    engine::ui::TextField* field_ = nullptr;
    engine::ui::Button* refreshButton_ = nullptr;
    engine::ui::Button* commitButton_ = nullptr;
    int loads_ = 0;
    std::function<void()> refresh_;
    std::function<void(const std::string&)> commit_;
};
