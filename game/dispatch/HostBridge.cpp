// The host bridge's entry points.
#include "game/dispatch/HostBridge.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/app/EventNames.h"
#include "game/app/LaunchHooks.h"
#include "game/app/SceneManager.h"
#include "game/app/UserAccount.h"
#include "game/dispatch/ProtocolData.h"
#include "game/dispatch/ResponseDispatcher.h"
#include "game/protocol/NexoSend.h"
#include "game/protocol/SocketProxy.h"

#include "engine/base/MainThread.h"

#include <cstdint>
#include <utility>

namespace hostbridge {

namespace {
// Passes calls from the host on to the game's singletons and event listeners. Reply frames and
// request failures go to ResponseDispatcher, login data to UserAccount, and upload, feedback and
// fast-login results straight out as custom events through post. The event payload is a bare
// pointer whose meaning depends on the event: a status string, a pair on the stack or an integer
// in disguise. A listener must therefore know which one its event carries.
void post(const char* name, void* data)
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent(name, data);
}

void* statusText(const char* status)
{
    // The cast only satisfies the void* parameter; listeners must treat the text as read-only.
    return const_cast<char*>(status);
}
} // namespace

void setNativeSocketCallback()
{
    SocketProxy::getInstance()->registerCallback(&nexoSendCallback);
}

void setReceiveData(const std::string& name, const uint8_t* bytes, size_t length)
{
    if (name != kGameChannelName) return;
    if (length < kReplyHeaderSize) {
        engine::log("setReceiveData: a frame of %zu bytes has no whole header; ignored", length);
        return;
    }
    // The bytes are copied into a local record that ends with this call, so a handler that defers
    // work has to keep its own decoded reply.
    const ProtocolData data = makeProtocolData(bytes, length);
    ResponseDispatcher::getInstance()->dispatch(data);
}

void dispatchWithNumber(int command, int error)
{
    // Takes the request number, not the reply number: the dispatcher adds 2000, so 10 finds the
    // handler of 2010.
    ResponseDispatcher::getInstance()->dispatchWithNum(command, error);
}

void nativeLogout()
{
    // Already on the main thread; queued all the same so that a logout reported in the middle
    // of a dispatch does not switch scenes under the listeners still running.
    engine::runOnMainThread([] {
        launchHooks().resetOwnUserId();
        SceneManager::getInstance()->runLoginScene();
    });
}

void setVerity(const std::string& text, const std::string& picturePath)
{
    UserAccount::getInstance()->needVerifyCode(text, picturePath);
}

void notifyLoginEvent(int64_t accountNumber, const std::string& displayName, int64_t visitTarget, int code)
{
    UserAccount* account = UserAccount::getInstance();
    // The account is filled in before notify, so listeners of the login event already read the new
    // values. Code 0 means success and also turns automatic login on.
    account->setAccountNumber(accountNumber);
    account->setVisitTarget(visitTarget);
    account->setAutoLogin(code == 0);
    account->setLoginExtra(displayName);
    account->notify(EVENT_USER_LOGIN, code == 0, code);
}

void nativeDataReport(const std::map<std::string, std::string>& items)
{
    SocketProxy::getInstance()->dataReport(items);
}

void setCheckUpdateResult(int code, const std::string& text, const std::string& url, const std::string& status)
{
    ResponseDispatcher::getInstance()->dispatchUpdateInfo(code, text, url, status);
}

void setAnnouceResult(int flag, const std::string& text)
{
    ResponseDispatcher::getInstance()->dispatchNoticeInfo(flag != 0, text);
}

void setFeedBackResult(int flag)
{
    post(EVENT_KESSA_SEND_FEEDBACK, statusText(flag != 0 ? STATUS_SUCCESS : STATUS_FAILURE));
}

// Two host codes have a status text of their own; any other non-zero code becomes the general
// failure.
const char* uploadResultStatus(int code)
{
    switch (code) {
    case 0: return STATUS_SUCCESS;
    case -5000: return EVENT_KESSA_NOT_OPEN;
    case -211: return EVENT_KESSA_SENSITIVE;
    default: return STATUS_FAILURE;
    }
}

void setUploadResult(int code)
{
    post(EVENT_KESSA_SEND_PHOTO, statusText(uploadResultStatus(code)));
}

void setUpsResult(int flag, const std::string& url)
{
    // A failed upload carries an empty address, even if the host passed one.
    std::pair<std::string, std::string> result(flag != 0 ? url : std::string(),
                                               flag != 0 ? STATUS_SUCCESS : STATUS_FAILURE);
    post(EVENT_KESSA_SEND_UPS, &result);
}

bool hasTail()
{
    return UserAccount::getInstance()->hasTail();
}

void setFastLoginResult(int, int, int result)
{
    // The number itself travels in the pointer: a listener casts it back and must not dereference
    // it, and result 0 arrives as a null pointer.
    post(EVENT_KESSA_FAST_LOGIN, reinterpret_cast<void*>(static_cast<intptr_t>(result)));
}

} // namespace hostbridge
