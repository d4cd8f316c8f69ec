// The error text of a failed transfer, worded so callers can match "timed out" and
// "Network is unreachable".
#pragma once

#include <string>

namespace engine {

// `curlCode` is a CURLcode (0 = the transfer finished), `curlText` libcurl's error buffer,
// `osErrno` the errno of the last socket operation and `httpStatus` the response code.
// Returns "" when the transfer succeeded with a status in 200-299.
std::string describeTransferError(int curlCode, const std::string& curlText, long osErrno,
                                  long httpStatus);

} // namespace engine
