// Accounts and sessions: passwords hashed with crypto_pwhash, session tokens from the system's
// random source, kept only as their digest.
#pragma once

#include "server/Storage.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace server {

struct LoginResult {
    std::string token;
    int64_t expires = 0;
    Account account;
};

class AccountService {
public:
    // cheapHashing trades strength for speed; only tests ask for it.
    AccountService(Storage& storage, int sessionHours, bool cheapHashing = false);

    std::string hashPassword(const std::string& password) const;
    static bool verifyPassword(const std::string& hash, const std::string& password);
    static std::string newToken();
    static std::string randomPassword();
    static std::string tokenDigest(const std::string& token);

    // Creates or replaces an account; the password is hashed here.
    void putAccount(int64_t number, const std::string& password, const std::string& name);
    std::optional<LoginResult> login(int64_t number, const std::string& password, int64_t now);
    // The two halves of a login: the password check (as long for an unknown account as for a
    // real one), then a new session.
    bool checkPassword(int64_t number, const std::string& password);
    std::optional<LoginResult> openSession(int64_t number, int64_t now);
    // The session of a token that exists and has not expired.
    std::optional<Session> session(const std::string& token, int64_t now);
    void logout(const std::string& token);

private:
    const std::string& dummyHash();

    Storage& _storage;
    int _sessionHours;
    unsigned long long _opsLimit;
    size_t _memLimit;
    std::once_flag _dummyOnce;
    std::string _dummyHash; // of a password nobody knows, checked for unknown accounts
};

} // namespace server
