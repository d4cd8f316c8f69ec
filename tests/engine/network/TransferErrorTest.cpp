// The failure wording callers match on.
#include "engine/network/TransferError.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Runs describeTransferError over a table of curl codes, curl messages, system error numbers and
// HTTP statuses, and looks for the expected words in each text. The status rows sit on both sides
// of the success range: 199 and 300 give a text, 200 and 299 give none.
struct ErrorCase {
    int code;
    const char* curlText;
    long osErrno;
    long status;
    const char* mustContain; // "" = the text must be empty
};

TEST(TransferErrorTest, WordingForEachKindOfFailure)
{
    const ErrorCase cases[] = {
        {CURLE_OPERATION_TIMEDOUT, "Operation too slow. Less than 1 bytes/sec transferred the last 8 seconds", 0, 0, "timed out"},
        {CURLE_OPERATION_TIMEDOUT, "Connection timed out after 6001 milliseconds", 0, 0, "Connection timed out after 6001"},
        {CURLE_OPERATION_TIMEDOUT, "", 0, 0, "timed out"},
        {CURLE_COULDNT_CONNECT, "Failed to connect to host port 80 after 0 ms: Couldn't connect to server", ENETUNREACH, 0, "Network is unreachable"},
        {CURLE_COULDNT_CONNECT, "Failed to connect to host port 80 after 0 ms: Network is unreachable", ENETUNREACH, 0, "after 0 ms: Network is unreachable"},
        {CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: nowhere", 0, 0, "Could not resolve host: nowhere"},
        {CURLE_OK, "", 0, 404, "HTTP 404"},
        {CURLE_OK, "", 0, 500, "HTTP 500"},
        {CURLE_OK, "", 0, 199, "HTTP 199"},
        {CURLE_OK, "", 0, 300, "HTTP 300"},
        {CURLE_OK, "", 0, 200, ""},
        {CURLE_OK, "", 0, 299, ""},
    };
    for (const auto& c : cases) {
        std::string text = engine::describeTransferError(c.code, c.curlText, c.osErrno, c.status);
        // Searching for an empty string succeeds in any text, so the rows that expect no text need
        // an exact comparison.
        if (*c.mustContain == '\0') {
            EXPECT_EQ(text, "") << c.status;
        } else {
            EXPECT_NE(text.find(c.mustContain), std::string::npos) << text;
        }
    }
    // "Network is unreachable" is added once, not repeated.
    std::string once = engine::describeTransferError(CURLE_COULDNT_CONNECT, "x: Network is unreachable", ENETUNREACH, 0);
    // The first and last match share a position when the words occur once; a second copy would
    // move rfind further on.
    EXPECT_EQ(once.find("Network is unreachable"), once.rfind("Network is unreachable"));
}

} // namespace
