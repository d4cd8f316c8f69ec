// The ten tips the room loading screen shows in turn.
#pragma once

#include <array>
#include <cstddef>

inline constexpr std::array<const char*, 10> kLoadingTips = {
    "众里寻他千百度，暮然“闲逛”,那人却在Lumicot处",
    "Lumicot里，和好友的打招呼，就是么么哒",
    "没事“闲逛”下，也许会遇到让你心动的Lumicot哦",
    "点击头像到设置中可以更改五官，不用谢，我是Bixo！",
    "很严肃的说，性别选错了就真的追悔莫及了",
    "Lumicot的形象也会同步更新到手机Kessa哦",
    "装扮里可以换装和装修房间",
    "Lumicot里面签到会发表到Kessa哦",
    "逛到好友家，来都来了，怎么都得留言啊~",
    "使用有问题，点自己头像在设置中向我们反馈意见吧",
};

// The tip shown after the one at `index`: after the tenth comes the first again.
constexpr std::size_t nextLoadingTipIndex(std::size_t index)
{
    return (index + 1) % kLoadingTips.size();
}

// The tip at `index`, any index wrapping round the ten.
constexpr const char* loadingTipAt(std::size_t index)
{
    return kLoadingTips[index % kLoadingTips.size()];
}
