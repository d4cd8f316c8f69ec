// Names of the custom events and notifications the subsystems talk through, and the status texts
// that host results carry.
#pragma once

// Texts a host result event carries as its user data; listeners compare against these.
inline constexpr const char* STATUS_SUCCESS = "SUCCESS";
inline constexpr const char* STATUS_FAILURE = "FAILURE";

// Posted by the platform's text-input layer, never by the game.
inline constexpr const char* KEYBOARD_WILL_SHOW = "KEYBOARD_WILL_SHOW";
inline constexpr const char* KEYBOARD_DID_SHOW = "KEYBOARD_DID_SHOW";
inline constexpr const char* KEYBOARD_WILL_HIDE = "KEYBOARD_WILL_HIDE";
inline constexpr const char* KEYBOARD_DID_HIDE = "KEYBOARD_DID_HIDE";
inline constexpr const char* KEYBOARD_CHANGE_FRAME = "KEYBOARD_CHANGE_FRAME";

// Account events.
inline constexpr const char* EVENT_KESSA_FAST_LOGIN = "EVENT_KESSA_FAST_LOGIN";
inline constexpr const char* EVENT_USER_LOGIN = "EVENT_USER_LOGIN";
inline constexpr const char* EVENT_VERIFY_CODE = "EVENT_VERIFY_CODE";
inline constexpr const char* EVENT_USER_INVITATION = "EVENT_USER_INVITATION";
inline constexpr const char* EVENT_USER_LOGOUT = "EVENT_USER_LOGOUT";

// Game events, most posted by the response dispatcher for the server answer of the same name.
// Some are reserved and never posted; EVENT_KESSA_NOT_OPEN and EVENT_KESSA_SENSITIVE are status
// texts handed to the callers of a post rather than events.
inline constexpr const char* EVENT_HEART_BEAT = "EVENT_HEART_BEAT";
inline constexpr const char* EVENT_ROLE_CREATE = "EVENT_ROLE_CREATE";
inline constexpr const char* EVENT_ROLE_UPDATE = "EVENT_ROLE_UPDATE";
inline constexpr const char* EVENT_ROLE_LOAD = "EVENT_ROLE_LOAD";
inline constexpr const char* EVENT_ROLE_DECO = "EVENT_ROLE_DECO";
inline constexpr const char* EVENT_COIN_UPDATE = "EVENT_COIN_UPDATE";
inline constexpr const char* EVENT_ROOM_LOAD = "EVENT_ROOM_LOAD";
inline constexpr const char* EVENT_ROOM_DECO = "EVENT_ROOM_DECO";
inline constexpr const char* EVENT_ROOM_UPDATE = "EVENT_ROOM_UPDATE";
inline constexpr const char* EVENT_RES_TABLE_LOAD = "EVENT_RES_TABLE_LOAD";
inline constexpr const char* EVENT_WAREHOUSE_LOAD = "EVENT_WAREHOUSE_LOAD";
inline constexpr const char* EVENT_WAREHOUSE_SELL = "EVENT_WAREHOUSE_SELL";
inline constexpr const char* EVENT_WAREHOUSE_BUY = "EVENT_WAREHOUSE_BUY";
inline constexpr const char* EVENT_TOY_BUY = "EVENT_TOY_BUY";
inline constexpr const char* EVENT_TOY_SELL = "EVENT_TOY_SELL";
inline constexpr const char* EVENT_TOY_USE = "EVENT_TOY_USE";
inline constexpr const char* EVENT_TOY_ADD = "EVENT_TOY_ADD";
inline constexpr const char* EVENT_WEALTH_LOAD = "EVENT_WEALTH_LOAD";
inline constexpr const char* EVENT_TASK_LOAD = "EVENT_TASK_LOAD";
inline constexpr const char* EVENT_TASK_REWARD = "EVENT_TASK_REWARD";
inline constexpr const char* EVENT_TASK_STAT = "EVENT_TASK_STAT";
inline constexpr const char* EVENT_FRIEND_ROLE_LOAD = "EVENT_FRIEND_ROLE_LOAD";
inline constexpr const char* EVENT_FRIEND_LOAD = "EVENT_FRIEND_LOAD";
inline constexpr const char* EVENT_FRIEND_ADD = "EVENT_FRIEND_ADD";
inline constexpr const char* EVENT_FRIEND_DELTE = "EVENT_FRIEND_DELTE";
inline constexpr const char* EVENT_MSG_LOAD = "EVENT_MSG_LOAD";
inline constexpr const char* EVENT_MSG_DELTE = "EVENT_MSG_DELTE";
inline constexpr const char* EVENT_MSG_READ = "EVENT_MSG_READ";
inline constexpr const char* EVENT_NEW_MSG_NUM = "EVENT_NEW_MSG_NUM";
inline constexpr const char* EVENT_BOARD_READ = "EVENT_BOARD_READ";
inline constexpr const char* EVENT_ROLE_SIGN = "EVENT_ROLE_SIGN";
inline constexpr const char* EVENT_LOAD_ROLE_SIGN = "EVENT_LOAD_ROLE_SIGN";
inline constexpr const char* EVENT_LOAD_ROLE_NOTE = "EVENT_LOAD_ROLE_NOTE";
inline constexpr const char* EVENT_UPDATE_ROLE_NOTE = "EVENT_UPDATE_ROLE_NOTE";
inline constexpr const char* EVENT_GET_UPDATE_INFO = "EVENT_GET_UPDATE_INFO";
inline constexpr const char* EVENT_GET_NOTICE_INFO = "EVENT_GET_NOTICE_INFO";
inline constexpr const char* EVENT_UPDATE_H5 = "EVENT_UPDATE_H5";
inline constexpr const char* EVENT_GET_UID = "EVENT_GET_UID";
inline constexpr const char* EVENT_KESSA_NOT_OPEN = "EVENT_KESSA_NOT_OPEN";
inline constexpr const char* EVENT_KESSA_SENSITIVE = "EVENT_KESSA_SENSITIVE";
inline constexpr const char* EVENT_KESSA_SEND_PHOTO = "EVENT_KESSA_SEND_PHOTO";
inline constexpr const char* EVENT_KESSA_SEND_FEEDBACK = "EVENT_KESSA_SEND_FEEDBACK";
inline constexpr const char* EVENT_KESSA_SAVE_UPS = "EVENT_KESSA_SAVE_UPS";
inline constexpr const char* EVENT_KESSA_SEND_UPS = "EVENT_KESSA_SEND_UPS";
inline constexpr const char* EVENT_JUMP_KESSA = "EVENT_JUMP_KESSA";
inline constexpr const char* EVENT_LOAD_ROLE_BOARD = "EVENT_LOAD_ROLE_BOARD";
inline constexpr const char* EVENT_ADD_ROLE_BOARD = "EVENT_ADD_ROLE_BOARD";
inline constexpr const char* EVENT_NEW_BOARD_NUM = "EVENT_NEW_BOARD_NUM";
inline constexpr const char* EVENT_GET_HOT_USER = "EVENT_GET_HOT_USER";
inline constexpr const char* EVENT_GET_LOTTERY_LIST = "EVENT_GET_LOTTERY_LIST";
inline constexpr const char* EVENT_BUY_LOTTERY = "EVENT_BUY_LOTTERY";

// Download notifications go through the notification centre, not custom events.
inline constexpr const char* kDownloadNotificationSucceed = "kDownloadNotificationSucceed";
inline constexpr const char* kDownloadNotificationFail = "kDownloadNotificationFail";
inline constexpr const char* kDownloadNotificationAllDone = "kDownloadNotificationAllDone";

// Tags the room loading sequence gives its download batches.
inline constexpr const char* kDownloadTagResList = "kDownloadTagResList";
inline constexpr const char* kDownloadTagCategory = "kDownloadTagCategory";
inline constexpr const char* kDownloadTagCharacter = "kDownloadTagCharacter";
inline constexpr const char* kDownloadTagDecoration = "kDownloadTagDecoration";
