// HTTP client against a loopback server: success, refused status, refusals, the pending queue.
#include "engine/network/HttpClient.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testing_support::pumpUntil;

// An owner's request type with its own fields, as the resource table makes.
struct NamedRequest : HttpRequest {
    std::string name;
    // Optional. When set, the destructor writes through it, which lets a test see that the last
    // reference is gone without touching the freed request.
    bool* destroyed = nullptr;
    ~NamedRequest() override { if (destroyed) *destroyed = true; }
};

// Holds copies of what the callback saw, so it can be checked after the response is gone.
// completions is a counter so that a second delivery shows up, and the code starts at -1 because 0
// is a real result for a connection that failed.
struct Outcome {
    int completions = 0;
    bool succeed = false;
    long code = -1;
    std::string body, error, tag, name;
    std::thread::id thread;
};

// Runs a local server with four routes and a fresh client for each test. "/gate" holds a transfer
// open until the test calls openGate(), and "/busy" records how many requests are inside at once.
// The handlers run on server threads, so what they share with the test is guarded by gateMutex_ or
// atomic.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server_.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server_.server().Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
            // Announces its arrival, then sleeps until the gate opens. wait_for gives up the mutex
            // while it sleeps, so the test can take it to read the count or open the gate. The
            // limit of 10 seconds keeps a failed test from blocking the server for good.
            std::unique_lock<std::mutex> lock(gateMutex_);
            ++gateArrivals_;
            gateChanged_.notify_all();
            gateChanged_.wait_for(lock, std::chrono::seconds(10), [this] { return gateOpen_; });
            res.set_content("through", "text/plain");
        });
        server_.server().Get("/busy", [this](const httplib::Request&, httplib::Response& res) {
            int now = ++inside_;
            int seen = mostInside_.load();
            // Raises the recorded maximum without a lock. When another thread changes it first,
            // the failed exchange reloads seen and the test is repeated: with now at 2 and seen at
            // 1, a rival's 3 ends the loop and 3 stays.
            while (now > seen && !mostInside_.compare_exchange_weak(seen, now)) {}
            // Keeps each request inside long enough for others to overlap with it; otherwise a
            // broken limit could go unnoticed.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            --inside_;
            res.set_content("done", "text/plain");
        });
        // Started only after the routes are in place, and before any test asks for a URL.
        server_.start();
        client()->setTimeoutForConnect(6);
        client()->setTimeoutForRead(8);
    }
    void TearDown() override
    {
        // The gate opens first, so a handler still waiting returns at once and does not sit out
        // its 10 seconds. The queue is drained after the client is gone, so that nothing it posted
        // runs during a later test.
        openGate();
        HttpClient::destroyInstance();
        engine::drainMainThreadQueue();
    }
    static HttpClient* client() { return HttpClient::getInstance(); }

    // Returns a request with one reference that belongs to the caller, who releases it after
    // sending. The callback keeps a reference to outcome, so outcome must outlive the request or
    // its delivery.
    NamedRequest* makeRequest(const std::string& path, Outcome& outcome, const std::string& name = "")
    {
        auto* request = new NamedRequest();
        request->name = name;
        request->setUrl(server_.url(path));
        request->setTag("feed");
        request->setResponseCallback([&outcome](HttpClient*, HttpResponse* response) {
            ++outcome.completions;
            outcome.succeed = response->isSucceed();
            outcome.code = response->getResponseCode();
            // The bytes are copied because the response need not live past the callback.
            outcome.body.assign(response->getResponseData().begin(), response->getResponseData().end());
            outcome.error = response->getErrorBuffer();
            outcome.tag = response->getHttpRequest()->getTag();
            // The cast succeeds only if the client hands back the derived object itself and not a
            // plain HttpRequest made from it.
            if (auto* named = dynamic_cast<NamedRequest*>(response->getHttpRequest())) outcome.name = named->name;
            outcome.thread = std::this_thread::get_id();
        });
        return request;
    }
    void openGate()
    {
        // The flag changes under the mutex, so a handler that has just found the gate shut cannot
        // miss the wake-up.
        std::lock_guard<std::mutex> lock(gateMutex_);
        gateOpen_ = true;
        gateChanged_.notify_all();
    }
    bool waitForGateArrivals(int count)
    {
        std::unique_lock<std::mutex> lock(gateMutex_);
        // The same condition variable serves arrivals and the opening of the gate, so the
        // predicate sorts out which one happened. Returns false after 10 seconds without enough
        // arrivals.
        return gateChanged_.wait_for(lock, std::chrono::seconds(10), [&] { return gateArrivals_ >= count; });
    }

    testing_support::LoopbackServer server_;
    std::mutex gateMutex_;
    std::condition_variable gateChanged_;
    bool gateOpen_ = false;
    int gateArrivals_ = 0;
    // Atomic because several handlers change them at the same time without taking gateMutex_.
    std::atomic<int> inside_{0}, mostInside_{0};
};

TEST_F(HttpClientTest, SuccessCompletesOnTheMainThreadWithTheSameRequestObject)
{
    Outcome outcome;
    bool destroyed = false;
    NamedRequest* request = makeRequest("/hello", outcome, "category");
    request->destroyed = &destroyed;
    ASSERT_TRUE(client()->send(request));
    request->release(); // the client keeps its own reference

    // Nothing is delivered outside the main-thread queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The pause gives the transfer time to finish, yet the count stays at 0 because the test has
    // not pumped the queue so far.
    EXPECT_EQ(outcome.completions, 0);

    ASSERT_TRUE(pumpUntil([&] { return outcome.completions > 0; }));
    EXPECT_TRUE(outcome.succeed);
    EXPECT_EQ(outcome.code, 200);
    EXPECT_EQ(outcome.body, "hello");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.tag, "feed");
    EXPECT_EQ(outcome.name, "category");
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    EXPECT_TRUE(destroyed) << "the last reference goes with the response";
    // Checked again at the end: the request must have been delivered exactly once.
    EXPECT_EQ(outcome.completions, 1);
}

TEST_F(HttpClientTest, StatusOutsideTwoHundredsIsAFailureNamedByItsCode)
{
    Outcome outcome;
    HttpRequest* request = makeRequest("/missing", outcome);
    ASSERT_TRUE(client()->send(request));
    request->release();
    ASSERT_TRUE(pumpUntil([&] { return outcome.completions > 0; }));
    EXPECT_FALSE(outcome.succeed);
    EXPECT_EQ(outcome.code, 404);
    // The transfer itself worked, so the error text is built from the status. The body is still
    // passed on, which lets a caller read what the server had to say.
    EXPECT_EQ(outcome.error, "HTTP 404");
    EXPECT_EQ(outcome.body, "no such page");
}

TEST_F(HttpClientTest, RefusedConnectionFailsWithLibcurlText)
{
    // A port nobody listens on: bind one without listening, note it, close it.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname then tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    // The port is stored in network byte order and has to be turned round before it is printed
    // into the URL.
    int port = ntohs(address.sin_port);
    ::close(probe);
    Outcome outcome;
    HttpRequest* request = makeRequest("/", outcome);
    // Replaces the address of the test server that makeRequest filled in.
    request->setUrl("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(client()->send(request));
    request->release();
    ASSERT_TRUE(pumpUntil([&] { return outcome.completions > 0; }));
    EXPECT_FALSE(outcome.succeed);
    // No HTTP answer arrived, so there is no status to report and the code is 0, not the initial
    // -1.
    EXPECT_EQ(outcome.code, 0);
    // Leaves out the first letter so that both "Connect" and "connect" match, as the wording
    // depends on the libcurl in use.
    EXPECT_NE(outcome.error.find("onnect"), std::string::npos) << outcome.error;
}

TEST_F(HttpClientTest, SendRefusesWhatItCannotFetch)
{
    EXPECT_FALSE(client()->send(nullptr));
    // An empty URL, an address without a scheme, and schemes other than HTTP. All are refused by
    // send() itself, so the caller learns of it from the return value.
    for (const char* url : {"", "ftp://127.0.0.1/x", "file:///etc/passwd", "127.0.0.1/x", "gopher://a"}) {
        Outcome outcome;
        HttpRequest* request = makeRequest("/hello", outcome);
        request->setUrl(url);
        EXPECT_FALSE(client()->send(request)) << url;
        EXPECT_EQ(request->getReferenceCount(), 1u) << "a refused request is not kept";
        request->release();
    }
    // Nothing refused may be left in the queue, where it would take up a slot later.
    EXPECT_EQ(client()->getPendingCount(), 0u);
}

TEST_F(HttpClientTest, ClearingThePendingQueueCancelsWaitingRequestsWithoutFailures)
{
    // With a single slot, the gated request blocks everything sent after it, which keeps the three
    // others waiting for as long as the test needs.
    client()->setMaxConcurrentTransfers(1);
    Outcome first;
    HttpRequest* blocking = makeRequest("/gate", first);
    ASSERT_TRUE(client()->send(blocking));
    blocking->release();
    // Waits until the server has the first request, so it is certainly active before the others
    // are queued and the counts below are fixed.
    ASSERT_TRUE(waitForGateArrivals(1));

    Outcome waiting[3];
    std::vector<std::string> cancelledNames;
    for (int i = 0; i < 3; ++i) {
        NamedRequest* request = makeRequest("/hello", waiting[i], "item" + std::to_string(i));
        // A dropped request reports through this callback and not through the response callback,
        // so its owner can tell a cancellation from a failure. The flag is already set when it
        // runs.
        request->setCancelCallback([&cancelledNames](HttpRequest* dropped) {
            EXPECT_TRUE(dropped->isCancelled());
            cancelledNames.push_back(static_cast<NamedRequest*>(dropped)->name);
        });
        ASSERT_TRUE(client()->send(request));
        request->release();
    }
    EXPECT_EQ(client()->getPendingCount(), 3u);
    EXPECT_EQ(client()->getActiveCount(), 1u);

    client()->clearPendingQueue();
    // Checked straight after the call and without pumping, so the cancel callbacks run inside
    // clearPendingQueue(), in the order the requests were sent.
    EXPECT_EQ(cancelledNames, (std::vector<std::string>{"item0", "item1", "item2"}));
    EXPECT_EQ(client()->getPendingCount(), 0u);

    openGate();
    // Clearing touches only waiting requests; the one already running finishes as usual.
    ASSERT_TRUE(pumpUntil([&] { return first.completions > 0; }));
    EXPECT_TRUE(first.succeed);
    EXPECT_EQ(first.body, "through");
    // Give any stray completion time to show up.
    pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    for (const auto& outcome : waiting) EXPECT_EQ(outcome.completions, 0);
}

TEST_F(HttpClientTest, PendingQueueDrainsThroughLimitedSlots)
{
    client()->setMaxConcurrentTransfers(2);
    Outcome outcomes[6];
    for (auto& outcome : outcomes) {
        HttpRequest* request = makeRequest("/busy", outcome);
        ASSERT_TRUE(client()->send(request));
        request->release();
    }
    // Six requests compete for two slots. Some may already have finished while the loop was
    // sending, so the check asks for at least 4 and not for all 6.
    EXPECT_GE(client()->getPendingCount() + client()->getActiveCount(), 4u);
    // Done only when each outcome has at least one completion; the loop below then checks that
    // none has two.
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& outcome : outcomes) if (outcome.completions == 0) return false;
        return true;
    }));
    for (const auto& outcome : outcomes) {
        EXPECT_TRUE(outcome.succeed);
        EXPECT_EQ(outcome.completions, 1);
    }
    // Not an exact match, because nothing forces two requests to overlap; the limit only says that
    // there are never more.
    EXPECT_LE(mostInside_.load(), 2);
    EXPECT_EQ(client()->getActiveCount(), 0u);
}

TEST_F(HttpClientTest, ShuttingDownCancelsWhatIsStillRunningOrWaiting)
{
    client()->setMaxConcurrentTransfers(1);
    Outcome running, queued;
    int cancels = 0;
    // Unlike in the other tests, both requests are kept until after the shutdown, so their flags
    // and reference counts can still be read.
    HttpRequest* a = makeRequest("/gate", running);
    HttpRequest* b = makeRequest("/hello", queued);
    a->setCancelCallback([&cancels](HttpRequest*) { ++cancels; });
    b->setCancelCallback([&cancels](HttpRequest*) { ++cancels; });
    ASSERT_TRUE(client()->send(a));
    ASSERT_TRUE(client()->send(b));
    // Makes sure that one request is really in transfer and the other waiting, so both paths of
    // the shutdown are covered.
    ASSERT_TRUE(waitForGateArrivals(1));
    HttpClient::destroyInstance();
    // Both cancel callbacks have run by the time destroyInstance() returns, although the gate is
    // still shut, so the shutdown does not wait for the transfer to end.
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(a->isCancelled());
    // The client has given back its reference to each request, and only the test's own is left.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
    // Would deliver any completion still in the queue; a cancelled request must not have one.
    engine::drainMainThreadQueue();
    EXPECT_EQ(running.completions + queued.completions, 0);
}

// In a network namespace of its own even the loopback interface is down, so a connection to
// 127.0.0.1 fails the way a phone without a network does. Runs in a child process, since only
// a process with one thread can move itself into a new namespace.
TEST(HttpClientNetworkTest, UnreachableNetworkIsNamedInTheErrorText)
{
    // The instance must not cross the fork: the child would get a copy of its state, but of the
    // threads only the one that called fork().
    HttpClient::destroyInstance();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 77 tells the parent that the namespace was not permitted, which it turns into a skip.
        // _exit ends the child at once, without running the test framework's or other exit
        // handlers a second time.
        if (::unshare(CLONE_NEWNET) != 0) ::_exit(77);
        std::string error;
        bool done = false, succeed = true;
        auto* request = new HttpRequest();
        request->setUrl("http://127.0.0.1:8470/");
        request->setResponseCallback([&](HttpClient*, HttpResponse* response) {
            done = true;
            succeed = response->isSucceed();
            error = response->getErrorBuffer();
        });
        HttpClient::getInstance()->send(request);
        request->release();
        // The child has to pump its own queue, since the callback is delivered there. After 5
        // seconds it gives up and done stays false, which counts as a failure.
        pumpUntil([&] { return done; }, std::chrono::seconds(5));
        // Checks made in the child would not reach the parent's test result, so the text goes to
        // stderr and the verdict into the exit code.
        std::fprintf(stderr, "error text: %s\n", error.c_str());
        HttpClient::destroyInstance();
        ::_exit(done && !succeed && error.find("Network is unreachable") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit code to read, so a crash fails here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no permission to make a network namespace";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's error text above";
}

} // namespace
