// The one account object.
#include "game/app/UserAccount.h"

#include "engine/events/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "game/app/EventNames.h"
#include "game/app/SettingsKeys.h"
#include "host/HostServices.h"

#include <charconv>

namespace {
// Passes login, logout and verify-code requests to the host services and turns reported results
// into named events. While host::services() is null, nothing is sent, but local state such as the
// auto-login flag still changes. Events leave through this helper, which enables the dispatcher
// first so that a disabled one does not swallow them. The data is a raw pointer into a caller's
// local string, so a listener must copy any text it wants to keep.
void post(const std::string& name, void* data)
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent(name, data);
}
} // namespace

UserAccount* UserAccount::getInstance()
{
    static UserAccount instance;
    return &instance;
}

void UserAccount::loginMivo(const char* account, const char* password)
{
    if (host::HostServices* services = host::services())
        services->loginWithAccount(account ? account : "", password ? password : "");
}

bool UserAccount::kessaFastLogin()
{
    // The result is fixed at true, so callers cannot read the outcome of the login from it.
    if (host::HostServices* services = host::services()) services->fastLogin();
    return true;
}

void UserAccount::logout()
{
    autoLogin_ = false;
    if (host::HostServices* services = host::services()) services->logout();
}

void UserAccount::refreshVerifyCode()
{
    if (host::HostServices* services = host::services()) services->refreshVerifyCode();
}

void UserAccount::commitVerifyCode(const std::string& code)
{
    if (host::HostServices* services = host::services()) services->commitVerifyCode(code);
}

void UserAccount::needVerifyCode(const std::string&, const std::string& picturePath)
{
    std::string path = picturePath; // lives through the dispatch
    post(EVENT_VERIFY_CODE, path.data());
}

void UserAccount::notify(const std::string& name, bool success, int code)
{
    std::string status = success ? STATUS_SUCCESS : std::to_string(code);
    // Stored before the event goes out, so a listener can already take the status while it handles
    // the login event.
    if (name == EVENT_USER_LOGIN) lastLoginStatus_ = status;
    post(name, status.data());
}

std::optional<std::string> UserAccount::takeLastLoginStatus()
{
    std::optional<std::string> status = std::move(lastLoginStatus_);
    // Moving from an optional leaves it engaged with a moved-from string; without the reset,
    // hasLastLoginStatus() would stay true.
    lastLoginStatus_.reset();
    return status;
}

void UserAccount::updateApp(const std::string& url)
{
    if (host::HostServices* services = host::services()) services->openUrl(url);
}

std::string UserAccount::generateKessaUserIcon(int64_t account, int size)
{
    // The second modulo keeps negative accounts in 1 to 4: 10 gives 3, and -3 gives -3, then 1,
    // then host 2.
    const int64_t hostNumber = (account % 4 + 4) % 4 + 1;
    const std::string webHost = engine::UserDefault::getInstance()->getStringForKey(kWebHost, kDefaultWebHost);
    std::string host = engine::UserDefault::getInstance()->getStringForKey(kAvatarHost);
    if (host.empty()) host = webHost + "/avatar";
    if (size_t marker = host.find("{n}"); marker != std::string::npos)
        host.replace(marker, 3, std::to_string(hostNumber));
    const char* sizeCode = size >= 51 ? "100" : size >= 31 ? "50" : "30";
    const std::string number = std::to_string(account);
    return host + "/" + number + "/" + number + "/" + sizeCode;
}

bool UserAccount::convertFromString(int64_t& out, const std::string& text)
{
    const char* end = text.data() + text.size();
    // Accepts a whole decimal number only: "12a" fails because parsing stops early, yet it has
    // already written 12, so use `out` only after true. An empty or overflowing text leaves `out`
    // unchanged.
    auto [stop, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && stop == end && !text.empty();
}

void UserAccount::reset()
{
    accountNumber_ = 0;
    visitTarget_ = 0;
    autoLogin_ = false;
    lastLoginStatus_.reset();
    loginExtra_.clear();
    hasTail_.store(false);
}
