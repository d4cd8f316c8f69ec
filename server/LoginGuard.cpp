// The login's verification-code guard.
#include "server/LoginGuard.h"

#include "server/AccountService.h"
#include "server/PngPicture.h"

namespace server {

// Counts wrong logins per account in a sliding window and, once enough lie within it, puts a
// one-time challenge between the password check and the login. afterPassword opens the challenge,
// picture gives it a code and commit consumes it, so a commit can succeed only after a picture was
// drawn. Those three hold the mutex for their whole run; guarded, countFailure and open take no
// lock and rely on the caller holding it.
bool LoginGuard::guarded(int64_t account, int64_t now)
{
    auto& times = _failed[account];
    // The oldest times sit at the front. With a window of 600 seconds and now at 1000, a failure
    // at 400 is dropped and one at 401 still counts.
    while (!times.empty() && times.front() <= now - _window)
        times.pop_front();
    // A limit of zero or less turns the guard off.
    return _failures > 0 && static_cast<int>(times.size()) >= _failures;
}

void LoginGuard::countFailure(int64_t account, int64_t now) { _failed[account].push_back(now); }

std::string LoginGuard::open(int64_t account, bool passwordRight, int64_t now)
{
    for (auto it = _challenges.begin(); it != _challenges.end();)
        it = it->second.expires <= now ? _challenges.erase(it) : std::next(it);
    const std::string id = AccountService::newToken().substr(0, 32);
    _challenges[id] = Challenge{account, passwordRight, now + _window, {}};
    return id;
}

std::optional<std::string> LoginGuard::afterPassword(int64_t account, bool passwordRight, int64_t now)
{
    std::lock_guard lock(_mutex);
    if (!passwordRight)
        countFailure(account, now);
    if (!guarded(account, now))
        return std::nullopt;
    return open(account, passwordRight, now);
}

std::optional<std::string> LoginGuard::picture(const std::string& challenge, int64_t now)
{
    std::lock_guard lock(_mutex);
    const auto it = _challenges.find(challenge);
    if (it == _challenges.end() || it->second.expires <= now)
        return std::nullopt;
    std::string code = _fixedCode;
    while (code.size() < 4)
        code.push_back(static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(_random)));
    // Each call replaces the code, so the code of an earlier picture stops matching.
    it->second.code = code;
    return codePng(code, static_cast<uint32_t>(_random()));
}

LoginGuard::Outcome LoginGuard::commit(const std::string& challenge, const std::string& code, int64_t now)
{
    std::lock_guard lock(_mutex);
    Outcome outcome;
    const auto it = _challenges.find(challenge);
    if (it == _challenges.end() || it->second.expires <= now)
        return outcome;
    // Copied because the erase destroys the entry, while its account and password result are still
    // needed.
    const Challenge c = it->second;
    _challenges.erase(it);
    outcome.account = c.account;
    // An empty stored code means no picture was drawn; without this test an empty answer would
    // match it.
    if (c.code.empty() || code != c.code) {
        countFailure(c.account, now);
        outcome.kind = Outcome::WrongCode;
        outcome.challenge = open(c.account, c.passwordRight, now);
        return outcome;
    }
    outcome.kind = c.passwordRight ? Outcome::LoggedIn : Outcome::WrongPassword;
    if (c.passwordRight)
        _failed.erase(c.account);
    return outcome;
}

} // namespace server
