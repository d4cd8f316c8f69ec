// Reading the server address from the environment and the settings.
#include "host/desktop/ServerAddress.h"

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

#include <cstdlib>

namespace host {

namespace {
// Decides which server the host talks to. LUMICOT_SERVER comes before the stored web host, and a
// default ServerAddress is the last resort. When the variable is set, its address is also written
// to the settings with a second copy as a marker, so that a later run without the variable can
// take it back.
constexpr const char* kWebHostKey = "kWebHost";
// The web host as the last LUMICOT_SERVER set it (empty: the stored one is the player's own).
constexpr const char* kBorrowedWebHostKey = "kWebHostFromServerSetting";
}

bool ServerAddress::isLoopback() const
{
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "::1";
}

bool parseServerAddress(const std::string& text, ServerAddress& address)
{
    const std::string scheme = "http://";
    if (text.rfind(scheme, 0) != 0) return false;
    std::string rest = text.substr(scheme.size());
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || rest.find('/') != std::string::npos) return false;
    const std::string port = rest.substr(colon + 1);
    // At most five digits keeps atoi within the range of int.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    const int number = std::atoi(port.c_str());
    // 65535 is refused because the game port is one higher: 8080 gives 8081, but 65535 would give
    // 65536, which is no valid port.
    if (number <= 0 || number >= 65535) return false;
    // Written only after every check has passed, so a refused text leaves the caller's address as
    // it was.
    address.host = rest.substr(0, colon);
    address.httpPort = number;
    address.gamePort = number + 1;
    return true;
}

ServerAddress configuredServerAddress()
{
    ServerAddress address;
    if (const char* configured = std::getenv("LUMICOT_SERVER"); configured && *configured) {
        if (parseServerAddress(configured, address)) return address;
        engine::log("desktop host: LUMICOT_SERVER is not http://host:port; using the development server");
        // A malformed variable does not fall back to the stored web host.
        return ServerAddress{};
    }
    const std::string stored = engine::UserDefault::getInstance()->getStringForKey(kWebHostKey);
    if (!stored.empty() && parseServerAddress(stored, address)) return address;
    return ServerAddress{};
}

void adoptServerAddressAsWebHost()
{
    engine::UserDefault* store = engine::UserDefault::getInstance();
    const char* configured = std::getenv("LUMICOT_SERVER");
    if (configured && *configured) {
        const std::string base = configuredServerAddress().httpBase();
        if (store->getStringForKey(kWebHostKey) != base) store->setStringForKey(kWebHostKey, base);
        if (store->getStringForKey(kBorrowedWebHostKey) != base) store->setStringForKey(kBorrowedWebHostKey, base);
        return;
    }
    if (!store->hasKey(kBorrowedWebHostKey)) return;
    // Only a value still equal to the marker is removed; one changed since then stays.
    if (store->getStringForKey(kWebHostKey) == store->getStringForKey(kBorrowedWebHostKey))
        store->deleteValueForKey(kWebHostKey);
    store->deleteValueForKey(kBorrowedWebHostKey);
}

} // namespace host
