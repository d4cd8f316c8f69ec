// Keys of the key-value settings store, spelt as they stand in the stored file.
#pragma once

// bool, default true: sound effects and button clicks on.
inline constexpr const char* AUDIO_ENABLED_CONFIG = "AUDIO_ENABLED_CONFIG";
// bool, default false: background music on.
inline constexpr const char* AUDIO_BACKGROUND_ENABLED = "AUDIO_BACKGROUND_ENABLED";
// string: the visitor's outfit saved from the closet, worn item IDs each followed by ",".
inline constexpr const char* role_store_key = "role_store_key";
// bool: the too-old-version notice has been shown for this room load.
inline constexpr const char* kHasChecked = "kHasChecked";
// bool: every placed decoration of the loaded room is supported by this version.
inline constexpr const char* kDecorationOK = "kDecorationOK";
// bool: every clothing item of the own avatar is supported by this version.
inline constexpr const char* kRoleOK = "kRoleOK";
// bool, default true: environment switches for announcements and forced updates.
inline constexpr const char* kAnnounchrement = "kAnnounchrement";
inline constexpr const char* kFohrceupdrated = "kFohrceupdrated";
// double, default 0: when the last announcement and the last update prompt were shown.
inline constexpr const char* SYSTEM_INFO_ANN_KEY = "SYSTEM_INFO_ANN_KEY";
inline constexpr const char* SYSTEM_INFO_APP_UPDATE_KEY = "SYSTEM_INFO_APP_UPDATE_KEY";
// bool, default false: each first-use hint of the home scene has been shown.
inline constexpr const char* IndexZhuangbaiLayerIsPlayed = "IndexZhuangbaiLayerIsPlayed";
inline constexpr const char* IndexZhuangbaiClosetLayerIsPlayed = "IndexZhuangbaiClosetLayerIsPlayed";
inline constexpr const char* IndexZhuangbaiDecoLayerIsPlayed = "IndexZhuangbaiDecoLayerIsPlayed";
inline constexpr const char* IndexRoomRandomLayerIsPlayed = "IndexRoomRandomLayerIsPlayed";
inline constexpr const char* IndexRoomCheckInLayerIsPlayed = "IndexRoomCheckInLayerIsPlayed";
inline constexpr const char* IndexDecoAddLayerIsPlayed = "IndexDecoAddLayerIsPlayed";

// string: scheme and host of the game's web host (the tail-information request goes there).
inline constexpr const char* kWebHost = "kWebHost";
// The development server's web host, used until a setting says otherwise.
inline constexpr const char* kDefaultWebHost = "http://127.0.0.1:8700";

// string: the social network's avatar service; "{n}" stands for the host number 1 to 4.
// Default: the game's web host followed by "/avatar" (the development server serves it).
inline constexpr const char* kAvatarHost = "kAvatarHost";

// string: the page where a newer version of the game is offered. Default: the game's web host
// followed by kDefaultAppUpdatePath (a page of the development server).
inline constexpr const char* kAppUpdatePage = "kAppUpdatePage";
inline constexpr const char* kDefaultAppUpdatePath = "/p/update";

// bool, default true: the developer panel's network-service switch (off: the host reports no network).
inline constexpr const char* kNexoService = "kNexoService";
