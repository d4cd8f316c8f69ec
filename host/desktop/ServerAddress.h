// Where the game's server is: one HTTP address, and the game port beside it.
#pragma once

#include <string>

namespace host {

struct ServerAddress {
    std::string host = "127.0.0.1";
    int httpPort = 8700;
    int gamePort = 8701;
    std::string httpBase() const { return "http://" + host + ":" + std::to_string(httpPort); }
    bool isLoopback() const;
};

// LUMICOT_SERVER ("http://host:port") when set, else the stored web host ("kWebHost"), else the
// development server on loopback. The game port is always the HTTP port plus one, the
// development server's own rule. Nothing else is accepted: an address without a port or with
// another scheme falls back to the default.
ServerAddress configuredServerAddress();
// Makes the stored web host ("kWebHost", which the game builds picture and page addresses from)
// the server this host talks to when LUMICOT_SERVER names it. A web host put there that way is
// marked as borrowed and dropped again on a run without LUMICOT_SERVER, so one such run never
// pins later ones to its server; a web host the player stored is left alone then.
void adoptServerAddressAsWebHost();
// The same rule over a given text; false when the text is not "http://host:port".
bool parseServerAddress(const std::string& text, ServerAddress& address);

} // namespace host
