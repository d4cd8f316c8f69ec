// The desktop host's network: one TCP session to the game port speaking the host wire, the
// account login over HTTP and the posting services, all on one worker thread of its own.
// Every result reaches the core through the host bridge on the main thread.
#pragma once

#include "host/desktop/ServerAddress.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

class DesktopNetwork {
public:
    struct Settings {
        ServerAddress address;
        // Where the session token is kept between runs (mode 0600); empty keeps none.
        std::string tokenFile;
        // Where the picture of a verification code is saved for the login screen (mode 0600);
        // the same path for every picture of a round, so the screen swaps it by path.
        std::string codePictureFile;
        // How long a request (and an HTTP answer) may wait for its reply.
        std::chrono::milliseconds replyTimeout{10000};
        // How long opening a session may wait for the server's SESSION_OK: a server that has
        // just started answers it later than a running one answers requests.
        std::chrono::milliseconds handshakeTimeout{10000};
        std::chrono::milliseconds heartbeatInterval{30000};
        std::chrono::milliseconds connectTimeout{5000};
    };

    // The host bridge calls the worker makes, each queued to the main thread. Tests replace
    // them; by default they are the entry points of game/dispatch.
    struct Bridge {
        std::function<void(std::vector<uint8_t> frame)> receive;
        std::function<void(int command, int error)> failed;
        std::function<void(int64_t account, std::string name, int code)> loginEvent;
        std::function<void()> logout;
        std::function<void(std::string picturePath)> verifyCode;
        std::function<void(int code)> uploadResult;
        std::function<void(int flag, std::string url)> upsResult;
        std::function<void(int flag)> feedbackResult;
        std::function<void(int code, std::string text, std::string url, std::string status)> updateResult;
        std::function<void(int flag, std::string text)> noticeResult;
    };
    static Bridge hostBridge();

    static constexpr int kNoNetwork = 519;
    static constexpr int kCannotConnect = 513;
    static constexpr int kNoReply = 527;
    static constexpr int kConnectionLost = 549;
    static constexpr int kSessionRefused = 550;
    static constexpr int kWrongPassword = 1;
    // Internal: no token to open a session with (not logged in yet).
    static constexpr int kNoSession = -550;
    // The verification code can no longer be answered (its challenge expired or was used, or
    // its picture could not be had): the login screen shows its generic failure text.
    static constexpr int kChallengeGone = 552;

    DesktopNetwork(Settings settings, Bridge bridge);
    ~DesktopNetwork();
    DesktopNetwork(const DesktopNetwork&) = delete;
    DesktopNetwork& operator=(const DesktopNetwork&) = delete;

    // Called on the main thread; each returns at once.
    void send(std::vector<uint8_t> frame, int command);
    // True when a saved session token exists and has not run out; its session is then opened
    // and the login event follows (550 when the server refuses it all the same).
    bool resumeSavedSession();
    void login(const std::string& account, std::string password);
    void logout();
    // The verification-code round of a login the server asked a code for: a new picture for
    // the same challenge, and the code the player read.
    void refreshVerifyCode();
    void commitVerifyCode(const std::string& code);
    void publishMood(const std::string& text, const std::string& picturePath);
    void uploadPicture(const std::string& picturePath);
    void sendFeedback(const std::string& title, const std::string& text);
    void checkUpdateInfo();
    void checkAnnouceInfo();

    bool isConnected() const;
    // Requests sent and still waiting for their reply (tests wait on it).
    size_t pendingCount() const { return pendingCount_.load(); }
    // True when any non-loopback interface is up, or the server itself is on loopback.
    bool isNetworkAvailable() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        int command;
        Clock::time_point deadline;
    };

    void post(std::function<void()> job);
    void run();
    void step();
    // Opens the TCP connection and the session with the token; the error code on failure.
    int openSession();
    void closeConnection();
    void failAllPending(int code);
    void readAvailable();
    void handleEnvelope(uint8_t kind, const std::string& payload);
    void sendRequest(const std::vector<uint8_t>& frame, int command);
    bool writeEnvelope(uint8_t kind, const std::string& payload);
    void refusedSession();
    // The server's answer to a login or a verification code; `reached` false when there was
    // none. Reports the login event or asks for a code.
    void answerLogin(bool reached, int status, const std::string& body, int64_t typed, bool verifying);
    // Fetches the challenge's picture, saves it and tells the login screen; a failure ends the
    // round with a login event.
    void fetchCodePicture();
    void endChallenge();
    void reportLogin(int64_t account, const std::string& name, int code);
    void saveToken() const;
    void forgetToken();
    std::string bearerToken() const { return token_; }

    Settings settings_;
    Bridge bridge_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    int wakePipe_[2] = {-1, -1};

    // Worker-thread state.
    int socket_ = -1;
    std::string inbox_;
    std::deque<Pending> pending_;
    std::atomic<size_t> pendingCount_{0};
    Clock::time_point nextHeartbeat_{};
    std::string token_;
    int64_t account_ = 0;
    std::string name_;
    int64_t expires_ = 0; // seconds since the epoch, as the server gave it
    std::string challenge_; // the verification code the server waits for; never the password
    int64_t challengeAccount_ = 0;
    std::atomic<bool> pageShown_{false};
    bool connected_ = false; // read by isConnected under mutex_

    std::thread worker_;
};

} // namespace host
