// Picture addresses kept relative to the server's own base and built in full when answering,
// so that a change of the base address or of the avatar hosts needs no data reset.
#pragma once

#include <array>
#include <string>

namespace server {

struct AddressBase {
    std::string baseUrl;                    // empty: addresses are kept and answered unchanged
    std::array<std::string, 4> avatarHosts; // hosts 1 to 4 of the avatar service
};

// The stored form: "/avatar/<a>/<a>/<size>" for an avatar address on one of the avatar hosts,
// the path for an address on the base; anything else unchanged.
std::string storedAddress(const AddressBase& base, const std::string& address);
// The full address of a stored one.
std::string answeredAddress(const AddressBase& base, const std::string& stored);
// The stored form of an address of an earlier start, whatever its base was.
std::string storedFromAnyBase(const std::string& address);
// Where the content's animated pictures are served, below the base address.
inline constexpr const char* kAnimatedPicturePath = "/content/animated/";

// True for an address this server hands out itself: its avatars, its uploaded pictures and the
// animated pictures of the content.
bool isOwnPicture(const AddressBase& base, const std::string& address);
// True for an address of a picture uploaded to this server ("<base-url>/pictures/<name>").
bool isOwnUpload(const AddressBase& base, const std::string& address);

} // namespace server
