// The player's account as the host reports it: account number, visit target, login status,
// display name and the has-tail flag the host reads back from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

class UserAccount {
public:
    static UserAccount* getInstance();

    // The host's account login. Passwords go straight to the host and are kept nowhere here.
    void loginMivo() {}
    void loginMivo(const char* account, const char* password);
    bool kessaFastLogin();
    bool couldAutoLogin() const { return autoLogin_; }
    // Clears the auto-login flag, then logs out on the host.
    void logout();
    void refreshVerifyCode();
    void commitVerifyCode(const std::string& code);

    // Posts "EVENT_VERIFY_CODE" with the picture path's characters; `text` is not used.
    void needVerifyCode(const std::string& text, const std::string& picturePath);
    // Posts `name` with "SUCCESS" or the decimal code; a login event's text is also kept as
    // the last login status until the login scene takes it.
    void notify(const std::string& name, bool success, int code);
    std::optional<std::string> takeLastLoginStatus();
    bool hasLastLoginStatus() const { return lastLoginStatus_.has_value(); }

    void updateApp(const std::string& url);
    // The account's picture on the social network's avatar service: host (account mod 4) + 1
    // from the settings, then "/account/account/size code" (100, 50 or 30).
    static std::string generateKessaUserIcon(int64_t account, int size);
    static bool convertFromString(int64_t& out, const std::string& text);
    void sendInvitation() {}

    int64_t getAccountNumber() const { return accountNumber_; }
    void setAccountNumber(int64_t account) { accountNumber_ = account; }
    int64_t getVisitTarget() const { return visitTarget_; }
    void setVisitTarget(int64_t uid) { visitTarget_ = uid; }
    void setAutoLogin(bool loggedIn) { autoLogin_ = loggedIn; }
    const std::string& getLoginExtra() const { return loginExtra_; }
    void setLoginExtra(const std::string& extra) { loginExtra_ = extra; }

    // Read by the host at any time, from any thread.
    bool hasTail() const { return hasTail_.load(); }
    void setHasTail(bool hasTail) { hasTail_.store(hasTail); }

    // Forgets everything (tests, a restart).
    void reset();

private:
    UserAccount() = default;

    int64_t accountNumber_ = 0;
    int64_t visitTarget_ = 0;
    bool autoLogin_ = false;
    std::optional<std::string> lastLoginStatus_;
    std::string loginExtra_;
    std::atomic<bool> hasTail_{false};
};
