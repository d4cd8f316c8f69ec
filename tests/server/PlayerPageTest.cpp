// The player's web page over HTTP: the pictures reported with the web-page command, the notes
// and friends, escaping of what players wrote, the headers that keep script out, 404s.
#include "ServerTestSupport.h"
#include "TestPictures.h"

#include <httplib.h>

using namespace server;
using namespace server::test;
using namespace KessaHouse;

namespace {

// Plays a browser and a game client against one running server. Pictures go in by HTTP upload, a
// game session reports their addresses, and the page is then fetched by HTTP and searched as plain
// text. Expected values come from app->storage(), so the page is held against what the server
// really keeps. An upload has to come before its report, because addresses that this server did
// not hand out are refused.
class PlayerPageTest : public ServerFixture {
protected:
    httplib::Client client() { return httplib::Client("127.0.0.1", app->httpPort()); }

    // Logs in anew on each call and cuts the address out of the JSON reply by hand. The marker is
    // 7 characters long: found at 10, the value starts at 17, and a closing quote at 50 gives 50 -
    // 10 - 7 = 33 characters. Nothing is unescaped, so the address must hold no escaped
    // characters.
    std::string uploaded(const std::string& picture)
    {
        const auto login = app->accounts().login(kAlice, kDemoPassword, now.load());
        httplib::Headers headers{{"Authorization", "Bearer " + login->token}};
        auto res = client().Post("/cgi/upload", headers, picture, "image/png");
        EXPECT_EQ(res->status, 200);
        const auto at = res->body.find("\"url\":\"");
        return res->body.substr(at + 7, res->body.find('"', at + 7) - at - 7);
    }

    // Sends both addresses in one command and returns its result code, so a test can spoil either
    // field and leave the other empty.
    int reportPictures(const std::string& role, const std::string& room)
    {
        GameSession alice = sessionOf(kAlice);
        C2S_UpdateH5 update;
        update.info.roleUrl = role;
        update.info.roomUrl = room;
        return ask<S2C_UpdateH5>(alice, update).result;
    }
};

TEST_F(PlayerPageTest, ThePageShowsTheReportedPicturesNotesAndFriends)
{
    PngParts small;
    small.width = 6;
    const std::string avatar = uploaded(pngOf(small));
    const std::string room = uploaded(pngOf());
    ASSERT_EQ(reportPictures(avatar, room), 0);
    EXPECT_EQ(app->storage().findUser(uidOf(kAlice))->roleUrlTime, now.load());

    auto page = client().Get("/p/10001");
    // The result is false when no reply came at all; going on would dereference nothing.
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // With no script-src given, scripts fall under default-src 'none', so a browser runs neither
    // inline nor loaded ones. Pictures and styles may come from the page's own origin only.
    EXPECT_EQ(page->get_header_value("Content-Security-Policy"), "default-src 'none'; img-src 'self'; style-src 'self'");
    EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
    const std::string& html = page->body;
    EXPECT_NE(html.find("<h1 id=\"name\">小美</h1>"), std::string::npos);
    for (const std::string& url : {avatar, room}) {
        const std::string path = url.substr(config.baseUrl.size()) + ".png";
        EXPECT_NE(html.find("src=\"" + path + "\""), std::string::npos) << path;
        EXPECT_EQ(client().Get(path.c_str())->status, 200) << path;
    }
    // The five newest notes, newest first.
    const auto notes = app->storage().notes(uidOf(kAlice), 0, 6);
    // Six notes must exist, or a count of five further down would not show that the page cuts the
    // list.
    ASSERT_EQ(notes.size(), 6u);
    size_t at = 0;
    for (size_t i = 0; i < 5; ++i) {
        // Each search starts behind the previous hit, so a note that is out of order is not found.
        // The text is sought unescaped, which works while the seeded notes hold no character that
        // the page escapes.
        const size_t found = html.find("<p class=\"text\">" + notes[i].word.text + "</p>", at);
        ASSERT_NE(found, std::string::npos) << i;
        at = found + 1;
    }
    size_t items = 0;
    // Counting the list items catches a sixth note, which the search above would not notice.
    for (size_t p = html.find("<li><img class=\"snapshot\""); p != std::string::npos;
         p = html.find("<li><img class=\"snapshot\"", p + 1))
        ++items;
    EXPECT_EQ(items, 5u);
    // Every friend's link opens that friend's page.
    for (int64_t account = kBob; account <= 10005; ++account) {
        const std::string link = "/p/" + std::to_string(account);
        EXPECT_NE(html.find("href=\"" + link + "\""), std::string::npos) << link;
        EXPECT_EQ(client().Get(link.c_str())->status, 200) << link;
    }
    // A player who has reported nothing shows the drawn stand-ins, which are served.
    auto bob = client().Get("/p/10002");
    EXPECT_NE(bob->body.find("src=\"/avatar/10002/10002/100\""), std::string::npos);
    EXPECT_NE(bob->body.find("src=\"/p/room.png\""), std::string::npos);
    EXPECT_EQ(client().Get("/p/room.png")->status, 200);
    EXPECT_EQ(client().Get("/p/style.css")->get_header_value("Content-Type"), "text/css; charset=utf-8");
}

TEST_F(PlayerPageTest, WhatPlayersWroteIsShownAsText)
{
    // The three break out of different places: the first opens a script element, the second closes
    // a quoted attribute, the third ends a style element.
    const std::string hostile[] = {"<script>alert(1)</script>", "\"><img src=x onerror=alert(2)>", "</style>"};
    auto role = *app->storage().findRole(uidOf(kAlice));
    role.nickname = hostile[0];
    // Written straight into storage, past the checks a game request goes through, so the page's
    // own escaping is what gets tested.
    app->storage().putRole(role);
    for (const auto& text : hostile) {
        Note note;
        note.board = uidOf(kAlice);
        note.word.uid = uidOf(kBob);
        note.word.name = "x";
        note.word.time = now.load();
        note.word.text = text;
        app->storage().addNote(note);
    }
    const std::string html = client().Get("/p/10001")->body;
    for (const auto& text : hostile)
        EXPECT_EQ(html.find(text), std::string::npos) << text;
    // Wider than the loop: the page may hold no script element whatever its contents.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("&quot;&gt;&lt;img src=x onerror=alert(2)&gt;"), std::string::npos);
    EXPECT_NE(html.find("&lt;/style&gt;"), std::string::npos);
}

TEST_F(PlayerPageTest, OnlyThisServersUploadsAreReportedAndPagesCanBeMissing)
{
    const std::string avatar = uploaded(pngOf());
    ASSERT_EQ(reportPictures(avatar, ""), 0);
    for (const std::string& foreign :
         {std::string("http://evil.example/pictures/") + std::string(32, 'a'), config.baseUrl + "/content/thumbs/1.png",
          std::string("javascript:alert(1)")}) {
        // Each address is tried in both fields, and a refusal must leave both stored values alone.
        // The second one is on this server's host but is no upload.
        EXPECT_EQ(reportPictures(foreign, ""), kResultBadRequest) << foreign;
        EXPECT_EQ(reportPictures("", foreign), kResultBadRequest) << foreign;
        EXPECT_EQ(app->storage().findUser(uidOf(kAlice))->roleUrl, avatar);
        EXPECT_EQ(app->storage().findUser(uidOf(kAlice))->roomUrl, "");
    }
    // The game reports an upload as it fetches it, with ".png": kept as handed out.
    const std::string next = uploaded(pngOf());
    ASSERT_EQ(reportPictures(next + ".png", ""), 0);
    EXPECT_EQ(app->storage().findUser(uidOf(kAlice))->roleUrl, next);
    // The page adds the ending itself, so an address stored with .png would come out as .png.png.
    EXPECT_NE(client().Get("/p/10001")->body.find("src=\"" + next.substr(config.baseUrl.size()) + ".png\""),
              std::string::npos);
    // A single ending is accepted, not a repeated one.
    EXPECT_EQ(reportPictures(next + ".png.png", ""), kResultBadRequest);
    for (const char* path : {"/p/77777", "/p/10006"}) { // no account; an account without a role
        auto res = client().Get(path);
        EXPECT_EQ(res->status, 404) << path;
        // Both cases get the same body, so the answer does not tell whether the account exists.
        EXPECT_EQ(res->body, R"({"ret":404,"msg":"not found"})") << path;
    }
    // This is a copy of the stored user; the change counts only once putUser has written it back.
    User alice = *app->storage().findUser(uidOf(kAlice));
    alice.pageHidden = true;
    app->storage().putUser(alice);
    EXPECT_EQ(client().Get("/p/10001")->status, 404);
    // A hidden player also drops out of friends' pages, which would otherwise link to a 404.
    EXPECT_EQ(client().Get("/p/10002")->body.find("href=\"/p/10001\""), std::string::npos);
}

} // namespace
