// Message texts and sound file names that several screens share.
#pragma once

// Shown in place of a name when the player is not logged in.
inline constexpr const char* kTextNotLoggedIn = "未登录";
// Outcome of saving the avatar's dressing.
inline constexpr const char* kTextRoleDecoSucceed = "角色装饰成功！";
inline constexpr const char* kTextRoleDecoFail = "角色装饰失败，请重试！";

// Default click of every push button.
inline constexpr const char* kSoundButtonClick = "FX_click_st.mp3";
// The avatar's walk loop.
inline constexpr const char* kSoundWalk = "effect_walk.mp3";
// The avatar's jump.
inline constexpr const char* kSoundAvatarJump = "fx_av_jump.mp3";
// Played once when a room has finished loading.
inline constexpr const char* kSoundRoomEnter = "FX_visit_random_st.mp3";
