// The entry points the host calls: reply frames, failures, login results and the results of
// uploads, feedback, version checks and fast login. Every host (desktop, Java) calls these and
// repeats none of their logic. All but hasTail run on the main thread: a host that receives on
// another thread copies the arguments and queues the call with engine::runOnMainThread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace hostbridge {

// Registers the game channel's send function with SocketProxy; until then requests are dropped.
void setNativeSocketCallback();
// A message from the host's service `name`; only "lc.network.util" frames are dispatched.
void setReceiveData(const std::string& name, const uint8_t* bytes, size_t length);
// Request `command` failed with host error `error` (10 reports a login event).
void dispatchWithNumber(int command, int error);
// The host ended the login: the own user ID goes and the login scene comes back.
void nativeLogout();
// The host needs a picture verification code; `picturePath` is the code picture's file.
void setVerity(const std::string& text, const std::string& picturePath);
void notifyLoginEvent(int64_t accountNumber, const std::string& displayName, int64_t visitTarget, int code);
void nativeDataReport(const std::map<std::string, std::string>& items);

void setCheckUpdateResult(int code, const std::string& text, const std::string& url, const std::string& status);
void setAnnouceResult(int flag, const std::string& text);
void setFeedBackResult(int flag);
void setUploadResult(int code);
// Posts "EVENT_KESSA_SEND_UPS" with a std::pair<std::string, std::string>* (address, status)
// that lives only during the dispatch.
void setUpsResult(int flag, const std::string& url);
// Safe from any thread.
bool hasTail();
// Posts "EVENT_KESSA_FAST_LOGIN" with `result` itself as the user-data value.
void setFastLoginResult(int first, int second, int result);

// The status text setUploadResult posts for a host code.
const char* uploadResultStatus(int code);

} // namespace hostbridge
