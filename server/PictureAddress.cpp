// Picture addresses relative to the server's base.
#include "server/PictureAddress.h"

#include <regex>

namespace server {

namespace {

// Converts picture addresses between the full form given to clients and a stored path without a
// host, and tells which addresses are this server's own. storedAddress strips a configured host,
// answeredAddress puts one back, and storedFromAnyBase goes by the path alone, whatever the host.
// With an empty base URL the first two return their input and both ownership tests answer false.
const std::regex& avatarPath()
{
    static const std::regex pattern(R"(/avatar/(\d{1,12})/(\d{1,12})/(100|50|30))");
    return pattern;
}

bool isAvatarPath(const std::string& path)
{
    std::smatch m;
    // The pattern accepts two different numbers, so their equality is tested separately:
    // /avatar/12/12/50 passes, /avatar/12/13/50 does not.
    return std::regex_match(path, m, avatarPath()) && m[1] == m[2];
}

bool isUploadPath(const std::string& path)
{
    static const std::regex pattern(R"(/pictures/[0-9a-f]{32})");
    return std::regex_match(path, pattern);
}

bool isAnimatedPicturePath(const std::string& path)
{
    static const std::regex pattern(std::string(kAnimatedPicturePath) + R"([a-z_]{1,40}\.png)");
    return std::regex_match(path, pattern);
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    // Requiring a slash right after the prefix stops a longer host from matching: a prefix ending
    // in "host:80" does not accept "host:8080/".
    return !prefix.empty() && text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
           text[prefix.size()] == '/';
}

} // namespace

std::string storedFromAnyBase(const std::string& address)
{
    // Only this server's own paths lose their host: a foreign address is kept as it was.
    static const std::regex own(R"(https?://[^/]+(/(avatar|pictures|content)/.*))");
    std::smatch m;
    return std::regex_match(address, m, own) ? std::string(m[1]) : address;
}

std::string storedAddress(const AddressBase& base, const std::string& address)
{
    if (base.baseUrl.empty() || address.empty())
        return address;
    for (const auto& host : base.avatarHosts)
        if (startsWith(address, host)) {
            // Addresses on an avatar host lack the "/avatar" part, so "/12/12/50" after the host
            // is stored as "/avatar/12/12/50". If the result is no avatar path, the address still
            // gets the base test below.
            const std::string path = "/avatar" + address.substr(host.size());
            if (isAvatarPath(path))
                return path;
        }
    if (startsWith(address, base.baseUrl))
        return address.substr(base.baseUrl.size());
    return address;
}

std::string answeredAddress(const AddressBase& base, const std::string& stored)
{
    if (base.baseUrl.empty() || stored.empty() || stored[0] != '/')
        return stored;
    std::smatch m;
    if (std::regex_match(stored, m, avatarPath()) && m[1] == m[2]) {
        // The pattern allows at most 12 digits, so the conversion cannot overflow.
        const int64_t account = std::stoll(m[1]);
        // The account picks the host, and substr(7) drops "/avatar" again: account 10 gets index
        // 10 % 4 = 2, followed by "/10/10/50".
        return base.avatarHosts[static_cast<size_t>(account % 4)] + stored.substr(7);
    }
    return base.baseUrl + stored;
}

bool isOwnPicture(const AddressBase& base, const std::string& address)
{
    if (base.baseUrl.empty())
        return false;
    // Only the configured hosts count: an older base's host is not accepted from a client.
    for (const auto& host : base.avatarHosts)
        if (startsWith(address, host) && isAvatarPath("/avatar" + address.substr(host.size())))
            return true;
    if (!startsWith(address, base.baseUrl))
        return false;
    // Being below the base is not enough; the path must also fit one of the three known forms.
    const std::string path = address.substr(base.baseUrl.size());
    return isAvatarPath(path) || isUploadPath(path) || isAnimatedPicturePath(path);
}

bool isOwnUpload(const AddressBase& base, const std::string& address)
{
    return !base.baseUrl.empty() && startsWith(address, base.baseUrl) &&
           isUploadPath(address.substr(base.baseUrl.size()));
}

} // namespace server
