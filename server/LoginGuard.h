// The verification-code guard of the login: after a number of wrong passwords for one account
// within some minutes, each attempt (the one that reaches the number included) is answered with
// a one-time challenge instead, bound to that attempt and to whether its password was right.
// The challenge's picture shows a code; the right code completes the login when the password
// was right. A wrong code counts as a failed attempt.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace server {

class LoginGuard {
public:
    // A fixed code (tests only) is shown by every picture instead of random ones.
    LoginGuard(int failures, int minutes, std::string fixedCode = {})
        : _failures(failures), _window(int64_t(minutes) * 60), _fixedCode(std::move(fixedCode))
    {
    }

    // After a password check: nothing when the attempt may go on as it is, else a new
    // challenge for it. A wrong password counts first.
    std::optional<std::string> afterPassword(int64_t account, bool passwordRight, int64_t now);

    // A new code for a challenge and its picture; nothing for an unknown or expired challenge.
    std::optional<std::string> picture(const std::string& challenge, int64_t now);

    struct Outcome {
        enum Kind { Unknown, LoggedIn, WrongPassword, WrongCode } kind = Unknown;
        int64_t account = 0;
        std::string challenge; // a new one after a wrong code
    };
    // Ends the challenge: the right code gives the attempt's own outcome; a wrong one counts as
    // a failed attempt and gives a new challenge for the same attempt.
    Outcome commit(const std::string& challenge, const std::string& code, int64_t now);

private:
    struct Challenge {
        int64_t account = 0;
        bool passwordRight = false;
        int64_t expires = 0;
        std::string code; // empty until a picture has been drawn
    };
    bool guarded(int64_t account, int64_t now);
    void countFailure(int64_t account, int64_t now);
    std::string open(int64_t account, bool passwordRight, int64_t now);

    int _failures;
    int64_t _window;
    std::string _fixedCode;
    std::mutex _mutex;
    std::map<int64_t, std::deque<int64_t>> _failed;
    std::map<std::string, Challenge> _challenges;
    std::mt19937 _random{std::random_device{}()};
};

} // namespace server
