// Accounts and sessions.
#include "server/AccountService.h"

#include <sodium.h>

#include <stdexcept>

namespace server {

namespace {

// Two hex digits per byte. sodium_bin2hex also writes a closing NUL, so the buffer has one
// character more than the result and pop_back drops it: 32 bytes need 65 characters and give 64.
std::string hex(const unsigned char* data, size_t size)
{
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

void ensureSodium()
{
    // The static runs the initialisation once, even when threads arrive together. sodium_init
    // gives 1 when the library was already set up, so only a negative result counts as failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium does not initialise");
}

} // namespace

// The limits chosen here shape new hashes only; a stored hash carries its own limits and still
// verifies after they change.
AccountService::AccountService(Storage& storage, int sessionHours, bool cheapHashing)
    : _storage(storage), _sessionHours(sessionHours),
      _opsLimit(cheapHashing ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE),
      _memLimit(cheapHashing ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE)
{
    ensureSodium();
}

std::string AccountService::hashPassword(const std::string& password) const
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), _opsLimit, _memLimit) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

// Needs no limits or salt from the service, because crypto_pwhash_str wrote them into the hash
// string. Being static, it can run before any AccountService exists, hence its own ensureSodium
// call.
bool AccountService::verifyPassword(const std::string& hash, const std::string& password)
{
    ensureSodium();
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string AccountService::newToken()
{
    ensureSodium();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

std::string AccountService::randomPassword()
{
    ensureSodium();
    // Leaves out characters easily taken for others, such as l, I, O, 0 and 1. The "- 1" below
    // keeps the string's closing NUL out of the draw.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzACDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string out;
    for (int i = 0; i < 12; ++i)
        out.push_back(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return out;
}

// Without a key or salt the same token gives the same digest, which lets session() and logout()
// find a record by digest alone.
std::string AccountService::tokenDigest(const std::string& token)
{
    ensureSodium();
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return hex(digest, sizeof digest);
}

void AccountService::putAccount(int64_t number, const std::string& password, const std::string& name)
{
    Account account;
    // Starting from the stored record keeps the fields that are not set below when an account is
    // replaced.
    if (auto existing = _storage.findAccount(number))
        account = *existing;
    account.number = number;
    account.name = name;
    account.passwordHash = hashPassword(password);
    _storage.putAccount(account);
}

const std::string& AccountService::dummyHash()
{
    // Hashed on first need and once only, with the same limits as this service's new hashes, so
    // that verifying against it costs as much.
    std::call_once(_dummyOnce, [this] { _dummyHash = hashPassword(randomPassword()); });
    return _dummyHash;
}

bool AccountService::checkPassword(int64_t number, const std::string& password)
{
    const auto account = _storage.findAccount(number);
    if (!account) {
        // As long as for a real account, so that the time of an answer tells nothing of
        // which account numbers exist.
        verifyPassword(dummyHash(), password);
        return false;
    }
    return verifyPassword(account->passwordHash, password);
}

// Checks no password: a caller other than login() must have had checkPassword() succeed first.
std::optional<LoginResult> AccountService::openSession(int64_t number, int64_t now)
{
    const auto account = _storage.findAccount(number);
    if (!account)
        return std::nullopt;
    LoginResult result;
    result.token = newToken();
    // Widened before multiplying, so the product is 64-bit; 24 hours add 86400 seconds to now.
    result.expires = now + static_cast<int64_t>(_sessionHours) * 3600;
    result.account = *account;
    // Storage gets the digest only; the token itself leaves in the result and cannot be read back
    // later.
    _storage.putSession(tokenDigest(result.token), Session{number, result.expires});
    return result;
}

std::optional<LoginResult> AccountService::login(int64_t number, const std::string& password, int64_t now)
{
    if (!checkPassword(number, password))
        return std::nullopt;
    return openSession(number, now);
}

std::optional<Session> AccountService::session(const std::string& token, int64_t now)
{
    // Tokens from newToken() have 64 characters, so the bound refuses none of them and spares
    // hashing and a lookup for oversized input.
    if (token.empty() || token.size() > 256)
        return std::nullopt;
    auto found = _storage.findSession(tokenDigest(token));
    // The expiry second itself is already too late: a session with expires 1000 is valid at 999
    // and refused at 1000.
    if (!found || found->expires <= now)
        return std::nullopt;
    return found;
}

void AccountService::logout(const std::string& token) { _storage.deleteSession(tokenDigest(token)); }

} // namespace server
