// The player's web page: name, avatar and room pictures, points, the newest guestbook notes and
// links to the friends' pages, made from the server's data as plain HTML without script.
#pragma once

#include "server/ServerConfig.h"
#include "server/Storage.h"

#include <optional>
#include <string>

namespace server {

// Text made safe inside HTML elements and attribute values.
std::string htmlEscaped(const std::string& text);

// The page of an account; nothing for an unknown account, one without a role, or a hidden page.
std::optional<std::string> playerPage(Storage& storage, const ServerConfig& config, int64_t account);

// The page's stylesheet.
const std::string& playerPageStyle();

} // namespace server
