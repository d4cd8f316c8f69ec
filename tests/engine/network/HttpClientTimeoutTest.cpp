// Time-outs take real seconds: a stalled answer times out, a slow steady one does not.
#include "engine/network/HttpClient.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testing_support::pumpUntil;

// Checks the time limits of the shared HttpClient against loopback sockets: an answer held back,
// an answer sent in slow pieces and a connection left unaccepted. Each test sets the limits,
// builds a request through requestFor, sends it and pumps until the callback has filled in a
// Result. The limit given to pumpUntil is longer than the time-out under test, so a time-out that
// fails to fire shows as an unfinished Result.
struct Result {
    bool done = false;
    bool succeed = false;
    std::string error;
    size_t bytes = 0;
};

// The callback writes through a reference, so result has to live until the callback has run. The
// caller owns the returned request and gives up its reference with release() after sending.
HttpRequest* requestFor(const std::string& url, Result& result)
{
    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setResponseCallback([&result](HttpClient*, HttpResponse* response) {
        result.done = true;
        result.succeed = response->isSucceed();
        result.error = response->getErrorBuffer();
        result.bytes = response->getResponseData().size();
    });
    return request;
}

class HttpClientTimeoutTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Ends the /stall loop within about 10 ms; otherwise the handler could sleep on for the
        // rest of its 5 s. The queue is drained last, once the client that could add to it is
        // gone.
        release_ = true;
        HttpClient::destroyInstance();
        engine::drainMainThreadQueue();
    }
    testing_support::LoopbackServer server_;
    std::atomic<bool> release_{false};
};

TEST_F(HttpClientTimeoutTest, AnswerThatNeverComesTimesOut)
{
    server_.server().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
        // At most 500 x 10 ms = 5 s, longer than the 4 s the test pumps for, so the late answer
        // cannot be what sets done.
        for (int i = 0; i < 500 && !release_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("late", "text/plain");
    });
    server_.start();
    HttpClient::getInstance()->setTimeoutForRead(1);
    Result result;
    HttpRequest* request = requestFor(server_.url("/stall"), result);
    ASSERT_TRUE(HttpClient::getInstance()->send(request));
    request->release();
    ASSERT_TRUE(pumpUntil([&] { return result.done; }, std::chrono::seconds(4)));
    EXPECT_FALSE(result.succeed);
    EXPECT_NE(result.error.find("timed out"), std::string::npos) << result.error;
}

TEST_F(HttpClientTimeoutTest, SlowSteadyTransferOutlastsTheReadTimeout)
{
    server_.server().Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            // Chunks go out at offsets 0, 100 and so on up to 900, ten in all at 300 ms each; at
            // offset 1000 the provider ends the body.
            if (offset >= 10 * 100) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::string chunk(100, 'x');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    server_.start();
    // libcurl measures speed once a second, so the stall limit is kept above that granularity;
    // the whole transfer (3 s) still lasts well beyond it.
    HttpClient::getInstance()->setTimeoutForRead(2);
    Result result;
    HttpRequest* request = requestFor(server_.url("/trickle"), result);
    ASSERT_TRUE(HttpClient::getInstance()->send(request));
    request->release();
    ASSERT_TRUE(pumpUntil([&] { return result.done; }, std::chrono::seconds(8)));
    EXPECT_TRUE(result.succeed) << result.error;
    EXPECT_EQ(result.bytes, 1000u);
}

TEST_F(HttpClientTimeoutTest, ConnectionThatIsNeverAcceptedTimesOut)
{
    // A listener whose accept queue is full drops further connection attempts unanswered.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the kernel choose a free one, which getsockname then writes back into
    // address for the fillers and the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a connect left unanswered by the full queue would otherwise hold
        // up the test itself.
        int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    HttpClient::getInstance()->setTimeoutForConnect(1);
    HttpClient::getInstance()->setTimeoutForRead(0);
    Result result;
    HttpRequest* request =
        requestFor("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", result);
    ASSERT_TRUE(HttpClient::getInstance()->send(request));
    request->release();
    // Kept in a variable so the sockets are closed before ASSERT_TRUE, which returns from the test
    // when it fails.
    bool finished = pumpUntil([&] { return result.done; }, std::chrono::seconds(5));
    for (int filler : fillers) ::close(filler);
    ::close(listener);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(result.succeed);
    EXPECT_NE(result.error.find("timed out"), std::string::npos) << result.error;
}

} // namespace
