// The player's web page.
#include "server/PlayerPage.h"

#include "server/PictureAddress.h"

#include <ctime>

namespace server {

namespace {

// A picture address of this server as a path the page's own origin serves; the drawn stand-in
// when there is none.
std::string pictureSource(const ServerConfig& config, const std::string& url, const std::string& standIn)
{
    // AddressBase pairs the server's own base address with the avatar hosts. An address that
    // isOwnUpload does not accept under that pair is replaced by standIn, so it never reaches the
    // page.
    const AddressBase base{config.baseUrl, config.avatarHosts};
    if (!isOwnUpload(base, url))
        return standIn;
    // The cut goes by length alone and does not compare, so it relies on the check above to
    // establish that url begins with baseUrl. What remains is a path such as "/x/7", which becomes
    // "/x/7.png"; updateH5 keeps upload addresses without that ending, so it has to be added here.
    return url.substr(config.baseUrl.size()) + ".png";
}

std::string localTime(const ServerConfig& config, int64_t time)
{
    // The offset is added to the seconds and the sum is then read as UTC, which keeps the
    // machine's own time zone out of the result. With an offset of 8, time 0 becomes 28800 and
    // prints as "1970-01-01 08:00".
    const std::time_t shifted = static_cast<std::time_t>(time + int64_t(config.dayOffsetHours) * 3600);
    std::tm parts{};
    gmtime_r(&shifted, &parts);
    char text[32];
    // A four-digit year gives 16 characters and the terminator, well within the 32 bytes. A longer
    // format needs a larger buffer, because strftime leaves the contents undefined when the text
    // does not fit.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

std::string avatarStandIn(int64_t account)
{
    // Same path shape as avatarUrl with size code 100, but without a host, so the browser asks the
    // origin that served the page.
    const std::string a = std::to_string(account);
    return "/avatar/" + a + "/" + a + "/100";
}

} // namespace

std::string htmlEscaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // One pass over the source text, so the ampersand of an inserted entity is not escaped
        // again. Running the result through this function a second time would do that, so escape
        // each value once, where it enters the HTML. Bytes of multi-byte UTF-8 characters match no
        // case and pass through unchanged.
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::optional<std::string> playerPage(Storage& storage, const ServerConfig& config, int64_t accountNumber)
{
    const auto account = storage.findAccount(accountNumber);
    // An account can exist before its user does: uid stays 0 or below until a user is created, and
    // such an account has no page.
    if (!account || account->uid <= 0)
        return std::nullopt;
    const auto user = storage.findUser(account->uid);
    const auto role = storage.findRole(account->uid);
    // A hidden page gives the same empty result as an unknown account, so the caller cannot tell
    // the two apart.
    if (!user || !role || user->pageHidden)
        return std::nullopt;
    // Already escaped here for its three uses: title, alt text and heading.
    const std::string name = htmlEscaped(role->nickname);
    std::string html = "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>" + name + "的小屋</title><link rel=\"stylesheet\" href=\"/p/style.css\"></head><body>\n";
    html += "<header><img class=\"avatar\" id=\"avatar\" alt=\"" + name + "\" src=\"" +
            htmlEscaped(pictureSource(config, user->roleUrl, avatarStandIn(accountNumber))) + "\">";
    html += "<div><h1 id=\"name\">" + name + "</h1><p class=\"points\">积分 <span id=\"points\">" +
            std::to_string(user->points) + "</span></p></div></header>\n";
    html += "<main><section><h2>我的小屋</h2><img class=\"room\" id=\"room\" alt=\"小屋\" src=\"" +
            htmlEscaped(pictureSource(config, user->roomUrl, "/p/room.png")) + "\"></section>\n";
    html += "<section><h2>留言板</h2><ol class=\"notes\" id=\"notes\">\n";
    for (const auto& note : storage.notes(account->uid, 0, 5)) {
        const auto writer = storage.findUser(note.word.uid);
        const auto writerRole = storage.findRole(note.word.uid);
        const int64_t writerAccount = writer ? writer->account : 0;
        html += "<li><img class=\"snapshot\" alt=\"\" src=\"" +
                htmlEscaped(pictureSource(config, writer ? writer->roleUrl : std::string(), avatarStandIn(writerAccount))) +
                "\"><div><p class=\"writer\">" + htmlEscaped(writerRole ? writerRole->nickname : note.word.name) +
                " <time>" + localTime(config, note.word.time) + "</time></p><p class=\"text\">" +
                htmlEscaped(note.word.text) + "</p></div></li>\n";
    }
    html += "</ol></section>\n<section><h2>好友</h2><ul class=\"friends\" id=\"friends\">\n";
    for (int64_t friendUid : storage.friends(account->uid)) {
        const auto friendUser = storage.findUser(friendUid);
        const auto friendRole = storage.findRole(friendUid);
        // The same conditions under which playerPage returns nothing, so the list holds no link to
        // a page that would be refused.
        if (!friendUser || !friendRole || friendUser->pageHidden)
            continue;
        // The link carries the account number, not the uid, because playerPage looks pages up by
        // account.
        html += "<li><a href=\"/p/" + std::to_string(friendUser->account) + "\">" + htmlEscaped(friendRole->nickname) +
                "</a></li>\n";
    }
    html += "</ul></section></main></body></html>\n";
    return html;
}

const std::string& playerPageStyle()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The selectors match the class names written by playerPage; rename them together.
    static const std::string css = R"css(body { margin: 0; font-family: sans-serif; background: #fff6ec; color: #5a3b2e; }
header { display: flex; align-items: center; gap: 16px; padding: 16px; background: #ffb98a; }
header div { min-width: 0; }
header h1 { margin: 0; font-size: 1.5em; color: #fff; text-shadow: 0 1px 2px #c9744a; overflow-wrap: anywhere; }
.points { margin: 4px 0 0; color: #7a3e1d; }
.avatar { flex: none; width: 96px; height: 96px; border-radius: 50%; background: #fff; border: 3px solid #fff; object-fit: cover; }
main { max-width: 960px; margin: 0 auto; padding: 8px 16px 32px; }
h2 { color: #d9763f; border-bottom: 2px dashed #f3c6a5; padding-bottom: 4px; }
.room { width: 100%; max-width: 720px; border-radius: 12px; background: #fde3cf; }
.notes { list-style: none; padding: 0; }
.notes li { display: flex; gap: 12px; padding: 10px; margin-bottom: 8px; background: #fff; border-radius: 10px; }
.snapshot { width: 48px; height: 48px; border-radius: 50%; flex: none; }
.writer { margin: 0; font-weight: bold; } .writer time { font-weight: normal; color: #b08a74; font-size: 0.85em; }
.text { margin: 4px 0 0; overflow-wrap: anywhere; }
.friends { display: flex; flex-wrap: wrap; gap: 8px; list-style: none; padding: 0; }
.friends a { display: block; padding: 6px 14px; background: #ffd9bd; border-radius: 16px; color: #7a3e1d; text-decoration: none; }
)css";
    return css;
}

} // namespace server
