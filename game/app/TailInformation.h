// The start-up request to the game's web host that tells whether the account has a tail.
#pragma once

#include <string>

class UserAccount;

// Path of the request on the game's web host.
inline constexpr const char* kTailInformationPath = "/cgi/checkTailInfo.php";
// Tag the request carries.
inline constexpr const char* kTailInformationTag = "feed";

// The game's web host from the settings ("kWebHost", the development server by default),
// followed by the request path.
std::string tailInformationUrl();

// Applies an answer body to the account. A body that is not JSON (an empty one included)
// changes nothing; any JSON document sets the flag to ("ret" is 0 and "hasTail" is not 0),
// each integer read with default 0. HTTP status and success are deliberately not consulted.
void applyTailInformation(const std::string& body, UserAccount& account);

// Sends the GET with the engine's HTTP client; the completion applies the body to
// UserAccount::getInstance() on the main thread. False when the client refused it.
bool requestTailInformation();
