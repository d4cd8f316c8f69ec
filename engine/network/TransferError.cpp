// libcurl words a read stall as "Operation too slow", which callers would not recognise as a
// time-out, and may leave the errno out of a connect failure; both are completed here.
#include "engine/network/TransferError.h"

#include <curl/curl.h>

#include <cerrno>

namespace engine {

std::string describeTransferError(int curlCode, const std::string& curlText, long osErrno,
                                  long httpStatus)
{
    if (curlCode != CURLE_OK) {
        std::string text = curlText.empty() ? curl_easy_strerror(static_cast<CURLcode>(curlCode))
                                            : curlText;
        if (curlCode == CURLE_OPERATION_TIMEDOUT && text.find("timed out") == std::string::npos) {
            text = "Operation timed out: " + text;
        }
        if (osErrno == ENETUNREACH && text.find("Network is unreachable") == std::string::npos) {
            text += ": Network is unreachable";
        }
        return text;
    }
    if (httpStatus < 200 || httpStatus > 299) {
        return "HTTP " + std::to_string(httpStatus);
    }
    return {};
}

} // namespace engine
