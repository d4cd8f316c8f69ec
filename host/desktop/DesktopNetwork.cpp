// The desktop host's worker thread and its host-wire session: connection, envelopes, the requests
// waiting for their replies, heartbeats. Log lines never carry a token.
#include "host/desktop/DesktopNetwork.h"

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "game/dispatch/HostBridge.h"
#include "host/desktop/DeveloperSwitches.h"
#include "game/protocol/NexoSend.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {

constexpr uint8_t kSession = 1;
constexpr uint8_t kSessionOk = 2;
constexpr uint8_t kRequest = 3;
constexpr uint8_t kHeartbeat = 4;
constexpr uint8_t kReply = 5;
// Largest length an envelope may announce: the kind byte, 12 bytes of frame header and 12288 bytes
// of body, 12301 in all. The four length bytes in front are not counted.
constexpr uint32_t kMaxEnvelope = 1 + 12 + 12288;
const char kHeartbeatText[] = "heart beat";

// Appends the word high byte first whatever the machine's own order, so a length of 18 goes out as
// 00 00 00 12.
void putWord(std::string& out, uint32_t word)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((word >> shift) & 0xff));
}

// Inverse of putWord. The unsigned cast keeps bytes of 0x80 and above from being sign-extended;
// the caller must have checked that four bytes are there.
uint32_t word(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

int64_t longWord(const char* bytes)
{
    return static_cast<int64_t>((uint64_t(word(bytes)) << 32) | word(bytes + 4));
}

} // namespace

// Binds the worker's results to the game core. The functions capture nothing, so copies of them
// can run on the main thread without referring to a network object.
DesktopNetwork::Bridge DesktopNetwork::hostBridge()
{
    Bridge bridge;
    bridge.receive = [](std::vector<uint8_t> frame) {
        hostbridge::setReceiveData(kGameChannelName, frame.data(), frame.size());
    };
    bridge.failed = [](int command, int error) { hostbridge::dispatchWithNumber(command, error); };
    bridge.loginEvent = [](int64_t account, std::string name, int code) {
        hostbridge::notifyLoginEvent(account, name, 0, code);
    };
    bridge.logout = [] { hostbridge::nativeLogout(); };
    bridge.verifyCode = [](std::string picturePath) { hostbridge::setVerity("", picturePath); };
    bridge.uploadResult = [](int code) { hostbridge::setUploadResult(code); };
    bridge.upsResult = [](int flag, std::string url) { hostbridge::setUpsResult(flag, url); };
    bridge.feedbackResult = [](int flag) { hostbridge::setFeedBackResult(flag); };
    bridge.updateResult = [](int code, std::string text, std::string url, std::string status) {
        hostbridge::setCheckUpdateResult(reportedUpdateCode(code), text, url, status);
    };
    bridge.noticeResult = [](int flag, std::string text) { hostbridge::setAnnouceResult(flag, text); };
    return bridge;
}

DesktopNetwork::DesktopNetwork(Settings settings, Bridge bridge)
    : settings_(std::move(settings)), bridge_(std::move(bridge))
{
    // With no pipe both ends stay -1: poll ignores a negative descriptor and post() skips its
    // write, so jobs still run, but only when step()'s wait of at most a second ends.
    if (::pipe(wakePipe_) != 0) wakePipe_[0] = wakePipe_[1] = -1;
    // Both ends must be non-blocking: step() reads until the pipe is empty, which would otherwise
    // hang the worker, and a full pipe must not hold up a caller of post().
    for (int fd : wakePipe_)
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    worker_ = std::thread([this] { run(); });
}

// The batch of jobs already taken by run() is finished before the join returns; jobs still in the
// queue are dropped. The pipe is closed only after the join, because the worker polls it.
DesktopNetwork::~DesktopNetwork()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    if (wakePipe_[1] >= 0) (void)!::write(wakePipe_[1], "x", 1);
    if (worker_.joinable()) worker_.join();
    for (int fd : wakePipe_)
        if (fd >= 0) ::close(fd);
}

// Jobs run on the worker in the order posted. That thread alone touches the socket, inbox_ and
// pending_ here, so those need no lock; code on other threads should go through here to reach
// them.
void DesktopNetwork::post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    if (wakePipe_[1] >= 0) (void)!::write(wakePipe_[1], "x", 1);
}

bool DesktopNetwork::isConnected() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connected_;
}

// Tells whether an interface other than loopback is up and has an address, not whether the server
// answers. A loopback server needs no such interface, hence the early true.
bool DesktopNetwork::isNetworkAvailable() const
{
    if (settings_.address.isLoopback()) return true;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* item = list; item && !up; item = item->ifa_next)
        up = (item->ifa_flags & IFF_UP) && !(item->ifa_flags & IFF_LOOPBACK) && item->ifa_addr;
    ::freeifaddrs(list);
    return up;
}

// ---------------------------------------------------------------------------------------------
// The worker loop

void DesktopNetwork::run()
{
    for (;;) {
        std::deque<std::function<void()>> jobs;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
            // The queue is swapped out so that jobs run without the lock; a job may therefore call
            // post() itself, and what it adds runs in the next round.
            jobs.swap(jobs_);
        }
        for (auto& job : jobs) job();
        step();
    }
    closeConnection();
}

void DesktopNetwork::step()
{
    const Clock::time_point now = Clock::now();
    Clock::time_point until = now + std::chrono::seconds(1);
    // The front request has the earliest deadline, since requests are appended with the same
    // time-out added to the current time.
    if (!pending_.empty()) until = std::min(until, pending_.front().deadline);
    if (socket_ >= 0) until = std::min(until, nextHeartbeat_);
    // A heartbeat due in 300 ms gives a wait of 300; one already overdue gives a negative number,
    // which is passed to poll as 0 because a negative time-out would wait without end.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();

    pollfd fds[2] = {{wakePipe_[0], POLLIN, 0}, {socket_, POLLIN, 0}};
    const int ready = ::poll(fds, socket_ >= 0 ? 2 : 1, wait > 0 ? static_cast<int>(wait) : 0);
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        char drain[64];
        // Several posts may have left several bytes. Taking them all loses no job, as run() looks
        // at the queue again before the next poll.
        while (::read(wakePipe_[0], drain, sizeof drain) > 0) {}
    }
    if (socket_ >= 0 && ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) readAvailable();

    // A request without a reply in time fails once; a late reply then finds nothing to match.
    const Clock::time_point after = Clock::now();
    while (!pending_.empty() && pending_.front().deadline <= after) {
        const int command = pending_.front().command;
        pending_.pop_front();
        engine::log("desktop host: command %d had no reply in time", command);
        // The function is copied so that the queued task does not need this object, which may be
        // gone when the main thread gets to it.
        auto failed = bridge_.failed;
        engine::runOnMainThread([failed, command] { failed(command, kNoReply); });
    }
    pendingCount_ = pending_.size();
    if (socket_ >= 0 && after >= nextHeartbeat_) {
        // sizeof counts the closing zero, so the payload is 11 bytes and the announced length 12.
        writeEnvelope(kHeartbeat, std::string(kHeartbeatText, sizeof kHeartbeatText));
        nextHeartbeat_ = after + settings_.heartbeatInterval;
    }
}

// Does one recv a call; whatever is left in the socket makes the next poll return at once.
// Incomplete envelopes stay in inbox_ until their remaining bytes arrive.
void DesktopNetwork::readAvailable()
{
    char buffer[16384];
    const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
    if (got <= 0) {
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
        engine::log("desktop host: the game connection closed");
        closeConnection();
        failAllPending(kConnectionLost);
        return;
    }
    inbox_.append(buffer, static_cast<size_t>(got));
    // Five bytes are the smallest envelope: the length word and the kind.
    while (inbox_.size() >= 5) {
        const uint32_t length = word(inbox_.data());
        // A zero length would make length - 1 below wrap around, and the upper limit bounds what
        // inbox_ has to hold. After a bad length the start of the next envelope cannot be found,
        // so the connection is given up.
        if (length == 0 || length > kMaxEnvelope) {
            engine::log("desktop host: an envelope of impossible length; connection dropped");
            closeConnection();
            failAllPending(kConnectionLost);
            return;
        }
        if (inbox_.size() < 4 + length) break;
        const uint8_t kind = static_cast<uint8_t>(inbox_[4]);
        std::string payload = inbox_.substr(5, length - 1);
        inbox_.erase(0, 4 + length);
        handleEnvelope(kind, payload);
        if (socket_ < 0) return;
    }
}

void DesktopNetwork::handleEnvelope(uint8_t kind, const std::string& payload)
{
    // The command number sits in bytes 8 to 11 of the payload, so anything under 12 bytes cannot
    // be read. Other kinds are ignored without a log line.
    if (kind != kReply || payload.size() < 12) return;
    const int command = static_cast<int>(word(payload.data() + 8));
    bool matched = command == 2000; // heartbeat answers belong to no request
    // A reply carries its request's command plus 2000: 3005 answers 1005. With two requests of the
    // same command waiting, the older one is taken.
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->command + 2000 == command) {
            pending_.erase(it);
            matched = true;
            break;
        }
    }
    if (!matched) {
        engine::log("desktop host: reply %d matches no waiting request; dropped", command);
        return;
    }
    auto receive = bridge_.receive;
    std::vector<uint8_t> frame(payload.begin(), payload.end());
    engine::runOnMainThread([receive, frame = std::move(frame)]() mutable { receive(std::move(frame)); });
}

// Reports each waiting request once, oldest first. pendingCount_ is left to the next step().
void DesktopNetwork::failAllPending(int code)
{
    auto failed = bridge_.failed;
    while (!pending_.empty()) {
        const int command = pending_.front().command;
        pending_.pop_front();
        engine::runOnMainThread([failed, command, code] { failed(command, code); });
    }
}

// May be called with no socket open. Clearing inbox_ keeps half an envelope of the old connection
// from being read as the start of the next one's. pending_ is untouched: callers that give up its
// requests call failAllPending() afterwards.
void DesktopNetwork::closeConnection()
{
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    inbox_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    connected_ = false;
}

// False may mean that part of the envelope has already gone out, after which the stream cannot be
// continued; openSession() and sendRequest() close the connection then.
bool DesktopNetwork::writeEnvelope(uint8_t kind, const std::string& payload)
{
    if (socket_ < 0) return false;
    std::string envelope;
    putWord(envelope, static_cast<uint32_t>(payload.size() + 1));
    envelope.push_back(static_cast<char>(kind));
    envelope += payload;
    size_t sent = 0;
    while (sent < envelope.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and by default end the process.
        const ssize_t n = ::send(socket_, envelope.data() + sent, envelope.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd out{socket_, POLLOUT, 0};
            if (::poll(&out, 1, static_cast<int>(settings_.connectTimeout.count())) <= 0) return false;
            continue;
        }
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Replaces any existing connection and blocks the worker until the server accepts the token,
// refuses it or a time-out passes. Returns 0 or an error code; reporting it is up to the caller.
int DesktopNetwork::openSession()
{
    closeConnection();
    if (!isNetworkAvailable()) return kNoNetwork;
    if (token_.empty()) return kNoSession;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(settings_.address.gamePort);
    if (::getaddrinfo(settings_.address.host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return kCannotConnect;
    int fd = -1;
    // Tries the resolved addresses in turn, IPv6 or IPv4, until one connects; each gets its own
    // connect time-out.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int result = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            pollfd out{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            // A socket becomes writable when the connection attempt ends either way; SO_ERROR
            // tells success from failure.
            result = ::poll(&out, 1, static_cast<int>(settings_.connectTimeout.count())) == 1 &&
                             ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0
                         ? 0
                         : -1;
        }
        if (result != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) return kCannotConnect;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    socket_ = fd;

    if (!writeEnvelope(kSession, token_)) {
        closeConnection();
        return kCannotConnect;
    }
    // The server answers a good token with SESSION_OK and a bad one by closing without a word.
    const Clock::time_point deadline = Clock::now() + settings_.handshakeTimeout;
    while (Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd in{socket_, POLLIN, 0};
        // At least 1 ms: a remainder rounded down to 0 would spin, and a negative one would make
        // poll wait for ever.
        if (::poll(&in, 1, static_cast<int>(std::max<int64_t>(left, 1))) <= 0) continue;
        char buffer[256];
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got <= 0) {
            closeConnection();
            return kSessionRefused;
        }
        inbox_.append(buffer, static_cast<size_t>(got));
        // SESSION_OK has length 17, the kind byte and 16 more, so it takes 21 bytes with its
        // length word. The first eight after the kind are the account number. Bytes beyond the 21
        // stay in inbox_ for readAvailable().
        if (inbox_.size() >= 4 + 17 && word(inbox_.data()) == 17 && inbox_[4] == char(kSessionOk)) {
            account_ = longWord(inbox_.data() + 5);
            inbox_.erase(0, 4 + 17);
            nextHeartbeat_ = Clock::now() + settings_.heartbeatInterval;
            std::lock_guard<std::mutex> lock(mutex_);
            connected_ = true;
            return 0;
        }
        // Once length and kind are in and are not those of SESSION_OK, more waiting cannot help;
        // this ends as kNoReply, like a time-out.
        if (inbox_.size() >= 5 && (word(inbox_.data()) != 17 || inbox_[4] != char(kSessionOk))) break;
    }
    closeConnection();
    return kNoReply;
}

void DesktopNetwork::refusedSession()
{
    engine::log("desktop host: the server refused the session of account %lld", static_cast<long long>(account_));
    forgetToken();
    auto logout = bridge_.logout;
    engine::runOnMainThread([logout] { logout(); });
}

// Opens the session when there is none, so a request after a lost connection reconnects by itself.
// Command 0 is a heartbeat: it never enters pending_ and its failure is not reported.
void DesktopNetwork::sendRequest(const std::vector<uint8_t>& frame, int command)
{
    if (socket_ < 0) {
        const int error = openSession();
        if (error != 0) {
            // Before any login there is no session to lose: the request fails as refused, and
            // nothing is logged out.
            const int code = error == kNoSession ? kSessionRefused : error;
            auto failed = bridge_.failed;
            if (command != 0) engine::runOnMainThread([failed, command, code] { failed(command, code); });
            if (error == kSessionRefused) refusedSession();
            return;
        }
    }
    const bool heartbeat = command == 0;
    const std::string payload(frame.begin(), frame.end());
    if (!writeEnvelope(heartbeat ? kHeartbeat : kRequest, payload)) {
        closeConnection();
        // Earlier requests can no longer be answered on this connection. The current one is not in
        // pending_ yet, so it is reported separately below.
        failAllPending(kConnectionLost);
        if (!heartbeat) {
            auto failed = bridge_.failed;
            engine::runOnMainThread([failed, command] { failed(command, kConnectionLost); });
        }
        return;
    }
    if (!heartbeat) pending_.push_back({command, Clock::now() + settings_.replyTimeout});
    pendingCount_ = pending_.size();
}

// ---------------------------------------------------------------------------------------------
// Calls from the main thread

void DesktopNetwork::send(std::vector<uint8_t> frame, int command)
{
    // Returns at once; the outcome comes later on the main thread through the bridge's receive or
    // failed.
    post([this, frame = std::move(frame), command] { sendRequest(frame, command); });
}

} // namespace host
