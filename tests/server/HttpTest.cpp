// The HTTP side over loopback: login, uploads and their limits, static serving that stays in
// its directory, and the small information answers.
#include "ServerTestSupport.h"
#include "TestPictures.h"

#include "server/PictureCheck.h"

#include <httplib.h>

using namespace server;
using namespace server::test;

namespace {

// Tests reach the server through these helpers: token() logs in, and its result goes into upload()
// or into a hand-made Authorization header. The fixtures derived from this one override
// configure() without calling it, so they replace the settings below instead of adding to them.
class HttpTest : public ServerFixture {
protected:
    // TailUpdateAndAnnouncementComeFromTheSettings compares whole answers with these values as
    // literals, so a change here needs the same change there.
    void configure(ServerConfig& c) override
    {
        c.hasTail = 1;
        c.updateCode = 3;
        c.updateText = "新版本";
        c.updateUrl = "http://example.test/app";
        c.noticeFlag = 1;
        c.noticeText = "维护通知";
    }

    // Each call gives a new client, so no header or connection carries over from one request to
    // the next. The port is read from app at that moment, which also suits the test that replaces
    // app halfway.
    httplib::Client client() { return httplib::Client("127.0.0.1", app->httpPort()); }

    // A request written by hand, so that the path reaches the server byte for byte.
    int rawStatus(const std::string& target, std::string* body = nullptr)
    {
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(app->httpPort())));
        // "Connection: close" asks the server to end the connection after its answer. The read
        // loop below stops only on an error code, and the end of the stream is reported as one; on
        // a connection kept open it would go on waiting.
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n";
        asio::write(socket, asio::buffer(request));
        std::string response;
        boost::system::error_code ec;
        char buf[4096];
        for (;;) {
            const size_t n = socket.read_some(asio::buffer(buf), ec);
            // The bytes are appended before ec is looked at. On an error n is 0, so the last pass
            // adds nothing.
            response.append(buf, n);
            if (ec)
                break;
        }
        // Despite its name, body receives the whole response, status line and headers included, so
        // searches in it cover those too.
        if (body)
            *body = response;
        // In "HTTP/1.1 404 Not Found" the status begins at offset 9 and is three characters long,
        // which gives 404. An answer of 12 characters or fewer gives -1, which no test accepts as
        // a status.
        return response.size() > 12 ? std::stoi(response.substr(9, 3)) : -1;
    }

    std::string token()
    {
        auto res = client().Post("/account/login", "account=10001&password=" + std::string(kDemoPassword),
                                 "application/x-www-form-urlencoded");
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a string. A failed login therefore comes back to the caller as an
        // empty string or a wrong one.
        EXPECT_TRUE(res && res->status == 200);
        const auto at = res ? res->body.find("\"token\":\"") : std::string::npos;
        // The marker "token":" is 9 characters long, so the value starts at at + 9. It is taken as
        // 64 characters without looking for the closing quote; callers that depend on the length
        // check it themselves.
        return at == std::string::npos ? std::string() : res->body.substr(at + 9, 64);
    }

    httplib::Result upload(const std::string& data, const std::string& bearer)
    {
        httplib::Headers headers;
        // An empty bearer sends no Authorization header at all, which is a different case from
        // sending an unknown token.
        if (!bearer.empty())
            headers.emplace("Authorization", "Bearer " + bearer);
        return client().Post("/cgi/upload", headers, data, "application/octet-stream");
    }
};

const std::string kPng = pngOf();
const std::string kJpeg = jpegOf();

TEST_F(HttpTest, LoginGivesATokenThatOpensAGameSessionAndIsNeverLogged)
{
    // The capture has to exist before the login, or the lines that the checks below search would
    // be missed.
    LogCapture log;
    const std::string t = token();
    ASSERT_EQ(t.size(), 64u);
    EXPECT_TRUE(app->accounts().session(t, now.load()));
    GameClient game(app->gamePort());
    EXPECT_TRUE(game.open(t));
    const std::string lines = log.all();
    EXPECT_EQ(lines.find(t), std::string::npos);
    EXPECT_EQ(lines.find(kDemoPassword), std::string::npos);
    // This line shows that the capture really saw the login. Without it, the two searches for
    // absent secrets would also pass on an empty log.
    EXPECT_NE(lines.find("POST /account/login status=200"), std::string::npos);
}

TEST_F(HttpTest, LoginRefusesWrongCredentials)
{
    // A wrong password, a missing password and an unknown account give the same 401. An account
    // that is missing or not a number is a malformed request and gives 400.
    const std::vector<std::pair<std::string, int>> cases = {
        {"account=10001&password=wrong", 401},
        {"account=10001", 401},
        {"account=99999&password=" + std::string(kDemoPassword), 401},
        {"account=abc&password=x", 400},
        {"password=x", 400},
    };
    for (const auto& [form, status] : cases) {
        auto res = client().Post("/account/login", form, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << form;
        EXPECT_EQ(res->status, status) << form;
        EXPECT_EQ(res->body.find("token"), std::string::npos) << form;
    }
}

TEST_F(HttpTest, PasswordsAreStoredHashedAndLogoutEndsTheSession)
{
    const auto account = app->storage().findAccount(kAlice);
    ASSERT_TRUE(account);
    // rfind with position 0 can match only at the start, so this asks whether the hash begins with
    // "$argon2".
    EXPECT_EQ(account->passwordHash.rfind("$argon2", 0), 0u);
    EXPECT_EQ(account->passwordHash.find(kDemoPassword), std::string::npos);
    const std::string t = token();
    httplib::Headers headers{{"Authorization", "Bearer " + t}};
    auto res = client().Post("/account/logout", headers, "", "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The session is looked up in the app itself, so the test shows that logout removed it and not
    // merely that the request was answered with 200.
    EXPECT_FALSE(app->accounts().session(t, now.load()));
}

TEST_F(HttpTest, UploadStoresAPictureUnderAServerNameServedWithPng)
{
    const std::string t = token();
    for (const std::string& picture : {kPng, kJpeg}) {
        auto res = upload(picture, t);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        const auto at = res->body.find("\"url\":\"");
        ASSERT_NE(at, std::string::npos);
        // The marker "url":" is 7 characters long. The value runs from at + 7 to the next quote,
        // so its length is the position of that quote minus at + 7.
        const std::string url = res->body.substr(at + 7, res->body.find('"', at + 7) - at - 7);
        const std::string prefix = config.baseUrl + "/pictures/";
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        EXPECT_EQ(url.find(".png"), std::string::npos);
        // The upload answer carries no extension and the client adds ".png", for the JPEG as well.
        // The base URL is cut off because the client wants only a path.
        auto served = client().Get((url.substr(config.baseUrl.size()) + ".png").c_str());
        ASSERT_TRUE(served);
        EXPECT_EQ(served->status, 200);
        EXPECT_EQ(served->body, picture);
    }
}

TEST_F(HttpTest, UploadLimits)
{
    const std::string t = token();
    struct Case {
        const char* what;
        std::string data;
        std::string bearer;
        int status;
    };
    // upload() sends each of these as application/octet-stream, so the 415 cases are decided by
    // the bytes and not by a declared type. The unknown token has the 64 characters of a real one,
    // so its length alone does not give it away.
    const std::vector<Case> cases = {
        {"no session", kPng, "", 401},
        {"unknown token", kPng, std::string(64, 'a'), 401},
        {"empty body", "", t, 400},
        {"not a picture", "GIF89a plain text", t, 415},
        {"a script named png", "<?php echo 1; ?>", t, 415},
        {"just above the cap", pngOf(paddedTo(static_cast<size_t>(config.uploadMaxBytes) + 1)), t, 413},
    };
    for (const auto& c : cases) {
        auto res = upload(c.data, c.bearer);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
    }
    // Exactly at the cap is accepted.
    const std::string atCap = pngOf(paddedTo(static_cast<size_t>(config.uploadMaxBytes)));
    // If the padding missed the cap by even one byte, the accepted upload below would say nothing
    // about the limit. Together with the 413 case one byte higher, this pins the boundary from
    // both sides.
    ASSERT_EQ(atCap.size(), static_cast<size_t>(config.uploadMaxBytes));
    auto res = upload(atCap, t);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // A form part's file name is never used.
    httplib::MultipartFormDataItems items = {{"picture", kPng, "../../escape.png", "image/png"}};
    httplib::Headers headers{{"Authorization", "Bearer " + t}};
    auto form = client().Post("/cgi/upload", headers, items);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 200);
    // The part's name climbs two levels, so the file is looked for both beside the data directory
    // and directly inside it.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(config.dataDir).parent_path() / "escape.png"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(config.dataDir) / "escape.png"));
}

// The targets mix plain and percent-encoded dots and slashes, an encoded backslash (%5c), absolute
// paths and an encoded NUL. "%252e%252e" becomes "%2e%2e" when decoded once and ".." only when
// decoded twice, so it covers double decoding.
TEST_F(HttpTest, StaticServingNeverLeavesItsDirectory)
{
    // Files one or two levels above the served roots, which must stay out of reach.
    const std::vector<std::string> targets = {
        "/content/../README.md",
        "/content/%2e%2e/README.md",
        "/content/%2E%2E/README.md",
        "/content/..%2fREADME.md",
        "/content/%2e%2e%2fREADME.md",
        "/content/thumbs/../../README.md",
        "/content/thumbs/%2e%2e/%2e%2e/README.md",
        "/content/%252e%252e/README.md",
        "/content/..%5cREADME.md",
        "/content/%2e%2e%2f%2e%2e%2fserver%2fREADME.md",
        "/content//etc/passwd",
        "/content/%2fetc%2fpasswd",
        "/content/thumbs/%00.png",
        "/lists/../lumicot.sqlite",
        "/lists/%2e%2e/lumicot.sqlite",
        "/lists/..%2fdemo-accounts.txt",
        "/pictures/../lumicot.sqlite",
        "/pictures/%2e%2e%2flumicot.sqlite",
    };
    for (const auto& target : targets) {
        std::string response;
        const int status = rawStatus(target, &response);
        EXPECT_TRUE(status == 404 || status == 400) << target << " gave " << status;
        // The status alone could hide a leak in an error body, so the content is searched too.
        // SQLite database files begin with "SQLite format", and "root:" is typical of /etc/passwd.
        EXPECT_EQ(response.find("SQLite format"), std::string::npos) << target;
        EXPECT_EQ(response.find("root:"), std::string::npos) << target;
        EXPECT_EQ(response.find("# content/"), std::string::npos) << target;
    }
    // A target that must work, asked for in the same raw way. Without it, a server that refused
    // everything under /content would pass the loop above.
    EXPECT_EQ(rawStatus("/content/manifest.json"), 200);
}

TEST_F(HttpTest, ServesListsThumbnailsPackagesAndAvatars)
{
    GameSession alice = sessionOf(kAlice);
    const auto resources = ask<KessaHouse::S2C_GetResource>(alice, KessaHouse::C2S_GetResource{});
    const std::string listUrl = resources.resources.at("material").url;
    ASSERT_EQ(listUrl.rfind("http://127.0.0.1:" + std::to_string(app->httpPort()) + "/lists/", 0), 0u) << listUrl;
    auto list = client().Get(listUrl.substr(config.baseUrl.size()).c_str());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    EXPECT_EQ(list->get_header_value("Content-Type"), "application/zip");
    // Zip archives with entries begin with the letters "PK", so this looks at the content as well
    // as the declared type.
    EXPECT_EQ(list->body.substr(0, 2), "PK");

    for (const char* path : {"/content/thumbs/100210004.png", "/content/packages/100210004.zip"}) {
        auto res = client().Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
    }

    auto avatar = client().Get("/avatar/10001/10001/50");
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->status, 200);
    EXPECT_TRUE(isPng(avatar->body));
    // The width follows the 8-byte signature, the 4-byte length of the first chunk and its 4-byte
    // type, which puts it at offset 16. It must equal the last number of the requested path.
    EXPECT_EQ(wordAt(avatar->body, 16), 50u); // IHDR width
    // The last path differs from the one that worked only in its final number, 64 in place of 50:
    // a size that is not offered gives 404 and not a scaled picture.
    for (const char* path : {"/avatar/10001/10002/100", "/avatar/77777/77777/100", "/avatar/10001/10001/64"}) {
        auto res = client().Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
    }
}

TEST_F(HttpTest, TailUpdateAndAnnouncementComeFromTheSettings)
{
    auto tail = client().Get("/cgi/checkTailInfo.php");
    ASSERT_TRUE(tail);
    // Whole bodies are compared as text, here and below, so the order of the fields and the
    // absence of spaces are part of what is checked.
    EXPECT_EQ(tail->body, R"({"ret":0,"hasTail":1})");
    auto update = client().Get("/cgi/updateInfo");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->body, R"({"ret":0,"code":3,"text":"新版本","url":"http://example.test/app","status":""})");
    auto notice = client().Get("/cgi/announcement");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->body, R"({"ret":0,"flag":1,"text":"维护通知"})");
}

TEST_F(HttpTest, PostsAndFeedbackAreStoredForASession)
{
    const std::string t = token();
    httplib::Headers headers{{"Authorization", "Bearer " + t}};
    auto post = client().Post("/cgi/post", headers, "text=%E4%BB%8A%E5%A4%A9&picture=http%3A%2F%2Fx",
                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 200);
    auto feedback = client().Post("/cgi/feedback", headers, "text1=bug&text2=device", "application/x-www-form-urlencoded");
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->status, 200);
    // The exact count of 1 relies on a store that holds no posts or feedback when the test starts.
    EXPECT_EQ(app->storage().postCount(), 1);
    EXPECT_EQ(app->storage().feedbackCount(), 1);

    auto anonymous = client().Post("/cgi/feedback", "text1=x", "application/x-www-form-urlencoded");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);
    auto tooLong = client().Post("/cgi/post", headers, "text=" + std::string(5000, 'a'), "application/x-www-form-urlencoded");
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->status, 413);
    // The counts are read again after the refusals: neither the request without a session nor the
    // text of 5000 characters may leave a row behind.
    EXPECT_EQ(app->storage().feedbackCount(), 1);
    EXPECT_EQ(app->storage().postCount(), 1);
}


class PostRefusalTest : public HttpTest {
protected:
    void configure(ServerConfig& c) override
    {
        // The spaces and the trailing comma are deliberate. " spam " must be trimmed to match "buy
        // spam now", and the empty last item must be dropped: an empty word is found in any text,
        // so keeping it would refuse even the plain post.
        c.postRefusedWords = "违禁词, spam ,";
        c.postClosedAccounts = "10003, 10005";
    }
    // Works like token() for any account with the demo password, but reports nothing itself. A
    // failed login gives an empty string, which the caller's size check catches.
    std::string tokenOf(int64_t account)
    {
        auto res = client().Post("/account/login",
                                 "account=" + std::to_string(account) + "&password=" + std::string(kDemoPassword),
                                 "application/x-www-form-urlencoded");
        const auto at = res ? res->body.find("\"token\":\"") : std::string::npos;
        return at == std::string::npos ? std::string() : res->body.substr(at + 9, 64);
    }
};

// A text with a listed word, or an account whose social page is not opened, is refused with
// the codes the game tells apart; nothing of a refused post is stored.
TEST_F(PostRefusalTest, RefusedWordsAndUnopenedPagesHaveTheirOwnCodes)
{
    LogCapture log;
    struct Case {
        const char* what;
        int64_t account;
        std::string text; // form-encoded
        int status;
        const char* ret;
    };
    // The texts are form-encoded, so "+" is a space: "spa+m" arrives as "spa m" and does not
    // contain "spam". The last case has both a closed account and a listed word; its -5000 shows
    // that the account is checked before the text.
    const std::vector<Case> cases = {
        {"a plain post", 10001, "%E4%BB%8A%E5%A4%A9", 200, "\"ret\":0"},
        {"a listed word inside Chinese text", 10001, "%E4%BB%8A%E8%BF%9D%E7%A6%81%E8%AF%8D%E5%A4%A9", 403, "\"ret\":-211"},
        {"a listed word in ASCII, trimmed in the list", 10001, "buy+spam+now", 403, "\"ret\":-211"},
        {"a word only near a listed one", 10001, "spa+m", 200, "\"ret\":0"},
        {"an account without a social page", 10005, "%E4%BB%8A%E5%A4%A9", 403, "\"ret\":-5000"},
        {"the second listed account, before its words are checked", 10003, "spam", 403, "\"ret\":-5000"},
    };
    int64_t stored = app->storage().postCount();
    for (const auto& c : cases) {
        const std::string t = tokenOf(c.account);
        ASSERT_EQ(t.size(), 64u) << c.what;
        auto res = client().Post("/cgi/post", httplib::Headers{{"Authorization", "Bearer " + t}},
                                 "text=" + c.text + "&picture=http%3A%2F%2Fx", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
        EXPECT_NE(res->body.find(c.ret), std::string::npos) << c.what << ": " << res->body;
        // The expected count rises only for accepted posts and is compared after every case, so a
        // refused post that was stored shows up at the case that caused it.
        if (c.status == 200) ++stored;
        EXPECT_EQ(app->storage().postCount(), stored) << c.what;
    }
    const std::string lines = log.all();
    EXPECT_NE(lines.find("post refused for account 10005: no social page opened"), std::string::npos);
    EXPECT_NE(lines.find("post refused for account 10001: a refused word"), std::string::npos);
}

TEST(PostSettingsTest, ClosedAccountsAreNumbers)
{
    // One bad entry makes parsing the settings fail, even beside a valid one, so the mistake comes
    // out before a server is started with them.
    EXPECT_THROW(parseServerConfig({"--post-closed-accounts", "10005,abc"}), ConfigError);
    const ServerConfig config = parseServerConfig({"--post-closed-accounts", " 10005 , ,10002"});
    // Entries are trimmed, empty ones are dropped and their order is kept: " 10005 , ,10002" gives
    // two items, not three.
    EXPECT_EQ(splitList(config.postClosedAccounts), (std::vector<std::string>{"10005", "10002"}));
    EXPECT_EQ(splitList(ServerConfig().postClosedAccounts), std::vector<std::string>{"10005"})
        << "one seeded demo account has no social page by default";
}

// Feedback is stored as it arrives, so what is not clean UTF-8 text is refused, not stored.
TEST_F(HttpTest, FeedbackThatIsNotCleanTextIsRefused)
{
    const std::string t = token();
    httplib::Headers headers{{"Authorization", "Bearer " + t}};
    struct Case {
        const char* what;
        std::string body; // text2, form-encoded
        int status;
    };
    // %C0%AF spells "/" (0x2F) in two bytes where one is enough, and %ED%A0%80 would be U+D800.
    // %C2%85 is well-formed UTF-8 for U+0085 but still refused as a control character. Line feed
    // and tab are accepted, so in the "%0D%0A" case it is the carriage return that causes the
    // refusal.
    const std::vector<Case> cases = {
        {"Chinese text with a line break and a tab", "%E5%BE%88%E5%A5%BD%0A%E8%B0%A2%E8%B0%A2%09!", 200},
        {"four-byte characters", "%F0%9F%98%80%F0%9F%98%80", 200},
        {"a stray continuation byte", "ok%80ok", 400},
        {"a cut-off character", "ok%E5%BE", 400},
        {"an overlong slash", "%C0%AF", 400},
        {"a surrogate", "%ED%A0%80", 400},
        {"a carriage return", "line%0D%0Aline", 400},
        {"a bell", "ding%07", 400},
        {"a C1 control", "x%C2%85y", 400},
        {"DEL", "x%7Fy", 400},
    };
    int64_t stored = app->storage().feedbackCount();
    for (const auto& c : cases) {
        auto res = client().Post("/cgi/feedback", headers, "text1=Lumicot&text2=" + c.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
        if (c.status == 200) ++stored;
        EXPECT_EQ(app->storage().feedbackCount(), stored) << c.what;
    }
    // The cases above vary only text2; this one shows that text1 is checked as well. The byte FF
    // occurs nowhere in valid UTF-8.
    auto badTitle = client().Post("/cgi/feedback", headers, "text1=%FF&text2=fine", "application/x-www-form-urlencoded");
    ASSERT_TRUE(badTitle);
    EXPECT_EQ(badTitle->status, 400);
    EXPECT_EQ(app->storage().feedbackCount(), stored);
}

// The override replaces the one in HttpTest, so updateUrl keeps its default. That is why the test
// expects an empty url.
class UpToDateTest : public HttpTest {
protected:
    void configure(ServerConfig& c) override
    {
        c.updateCode = 0;
        c.updateText.clear();
    }
};

// With no update and nothing configured to say, the manual check still has a text to show.
TEST_F(UpToDateTest, NoUpdateSaysTheGameIsUpToDate)
{
    auto update = client().Get("/cgi/updateInfo");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->body, R"({"ret":0,"code":0,"text":"当前已是最新版本","url":"","status":""})");
}

// Spoils a good PNG at one byte.
std::string withByte(std::string data, size_t at, char value)
{
    // data is a copy, so the caller's picture stays intact. The byte is set, not flipped, so a
    // case spoils something only if value differs from what was there; at must lie inside the
    // data.
    data[at] = value;
    return data;
}

TEST_F(HttpTest, UploadsAreCheckedAsWholePicturesAndServedAsWhatTheyAre)
{
    const std::string t = token();
    PngParts withText;
    // The explicit length 10 covers "Comment", the NUL and "hi"; without it the string would end
    // at the NUL. The small first letter of "tEXt" marks a chunk that readers may skip, while the
    // capital in "ABCD" below marks one they must understand.
    withText.before = pngChunk("tEXt", std::string("Comment\0hi", 10));
    PngParts shortPixels;
    shortPixels.extraRows = -1;
    PngParts longPixels;
    longPixels.extraRows = 1;
    PngParts trailing;
    trailing.after = "<html><script>alert(1)</script></html>";
    PngParts unknownCritical;
    unknownCritical.before = pngChunk("ABCD", "x");
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    // Three rows of 13 zero bytes: a filter byte and four pixels of three bytes each. The cases
    // that use it carry an otherwise well-formed data chunk, so the header's dimensions are the
    // intended reason for refusal.
    const std::string idat = pngChunk("IDAT", zlibOf(std::string(3 * 13, '\0')));
    struct Case {
        const char* what;
        std::string data;
        int status;
        const char* type;
    };
    // Offset 8 + 8 + 13 + 1 skips the signature, the length and type of IHDR, its 13 data bytes
    // and one CRC byte, and so hits the second CRC byte. Cutting 12 bytes removes exactly the
    // empty IEND chunk. The palette case has 3 rows of 1 + 4 bytes, 15 in all, so its pixel data
    // fits and only the palette is missing.
    const std::vector<Case> cases = {
        {"a PNG", pngOf(), 200, "image/png"},
        {"a PNG with a text chunk", pngOf(withText), 200, "image/png"},
        {"a JPEG", jpegOf(), 200, "image/jpeg"},
        {"the first 100 bytes of a PNG", pngOf(paddedTo(400)).substr(0, 100), 415, nullptr},
        {"a PNG signature and a web page", signature + "<html><body>hello</body></html>", 415, nullptr},
        {"a chunk with a wrong CRC", withByte(pngOf(), 8 + 8 + 13 + 1, '\x01'), 415, nullptr},
        {"pixels cut short", pngOf(shortPixels), 415, nullptr},
        {"pixels beyond the size", pngOf(longPixels), 415, nullptr},
        {"a page after IEND", pngOf(trailing), 415, nullptr},
        {"no IEND", pngOf().substr(0, pngOf().size() - 12), 415, nullptr},
        {"an unknown critical chunk", pngOf(unknownCritical), 415, nullptr},
        {"4097 pixels wide", signature + pngChunk("IHDR", ihdrOf(4097, 1)) + idat + pngChunk("IEND", ""), 415, nullptr},
        {"0 pixels high", signature + pngChunk("IHDR", ihdrOf(4, 0)) + idat + pngChunk("IEND", ""), 415, nullptr},
        {"a palette picture without a palette",
         signature + pngChunk("IHDR", ihdrOf(4, 3, 8, 3)) + pngChunk("IDAT", zlibOf(std::string(15, '\0'))) +
             pngChunk("IEND", ""),
         415, nullptr},
        {"a JPEG without EOI", jpegOf(8, 8, false), 415, nullptr},
        {"a JPEG of width 0", jpegOf(0, 8), 415, nullptr},
        {"a JPEG 5000 high", jpegOf(8, 5000), 415, nullptr},
        {"a JPEG start and text", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'j'), 415, nullptr},
    };
    for (const auto& c : cases) {
        auto res = upload(c.data, t);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
        // Refused cases have a null type, which must not reach the comparison below. The second
        // condition skips a case that should have been accepted but was not, since its body has no
        // path to read.
        if (c.status != 200 || res->status != 200)
            continue;
        const auto at = res->body.find("/pictures/");
        const std::string path = res->body.substr(at, res->body.find('"', at) - at) + ".png";
        auto served = client().Get(path.c_str());
        ASSERT_TRUE(served) << c.what;
        // The path ends in ".png" even for the JPEG, so the type has to follow the stored content
        // and not the extension.
        EXPECT_EQ(served->get_header_value("Content-Type"), c.type) << c.what;
        EXPECT_EQ(served->body, c.data) << c.what;
    }
}

TEST_F(HttpTest, TheUploadCapIsTheSameWhateverTheContentType)
{
    const std::string t = token();
    // httplib has its own, much smaller default limit for url-encoded form bodies, 8192 bytes. A
    // picture of 20000 bytes is above that and below the upload cap, so it shows that the
    // configured cap is the one that counts.
    const std::string picture = pngOf(paddedTo(20000));
    httplib::Headers headers{{"Authorization", "Bearer " + t}};
    for (const char* type : {"application/x-www-form-urlencoded", "image/png", "text/plain", "application/octet-stream"}) {
        auto res = client().Post("/cgi/upload", headers, picture, type);
        ASSERT_TRUE(res) << type;
        EXPECT_EQ(res->status, 200) << type << ": " << res->body;
        auto tooLarge = client().Post("/cgi/upload", headers, pngOf(paddedTo(static_cast<size_t>(config.uploadMaxBytes) + 100)), type);
        ASSERT_TRUE(tooLarge) << type;
        EXPECT_EQ(tooLarge->status, 413) << type;
    }
}

class UploadLimitTest : public HttpTest {
protected:
    void configure(ServerConfig& c) override { c.uploadsPerMinute = 3; }
};

// All four uploads come at the same clock time, so the fourth exceeds the limit of 3. The test
// then moves the fixture's clock by 61 seconds instead of waiting.
TEST_F(UploadLimitTest, EachAccountUploadsOnlySoOftenAMinute)
{
    LogCapture log;
    const std::string t = token();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(upload(pngOf(), t)->status, 200) << i;
    auto refused = upload(pngOf(), t);
    EXPECT_EQ(refused->status, 429);
    EXPECT_NE(refused->body.find("\"ret\":6"), std::string::npos);
    EXPECT_NE(log.all().find("upload limit of 3 a minute reached by account 10001"), std::string::npos);
    // Refused pictures do not count, and the minute passes.
    now += 61;
    EXPECT_EQ(upload(pngOf(), t)->status, 200);
}

TEST_F(HttpTest, TheServersFilesAreItsUsersAlone)
{
    // A data directory that was open to others before the server started is closed now.
    std::filesystem::permissions(config.dataDir, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // The old server is destroyed before the new one is built, because both use the same config
    // and so the same data directory. The new one then starts on the opened permissions.
    app.reset();
    ServerOptions options;
    options.cheapHashing = true;
    // The new options start from their defaults, so the test clock has to be passed again;
    // otherwise the server and the fixture would not share the same time.
    options.clock = [this] { return now.load(); };
    app = std::make_unique<ServerApp>(config, options);
    app->start();
    ASSERT_EQ(upload(pngOf(), token())->status, 200);
    namespace fs = std::filesystem;
    int files = 0;
    // The iterator below does not return the directory it starts from, so that one is checked
    // here. Directories must be 0700 and files 0600.
    EXPECT_EQ(fs::status(config.dataDir).permissions() & fs::perms::all, fs::perms::owner_all);
    for (const auto& entry : fs::recursive_directory_iterator(config.dataDir)) {
        const auto mode = entry.status().permissions() & fs::perms::all;
        if (entry.is_directory()) {
            EXPECT_EQ(mode, fs::perms::owner_all) << entry.path();
        } else {
            ++files;
            EXPECT_EQ(mode, fs::perms::owner_read | fs::perms::owner_write) << entry.path();
        }
    }
    // The minimum keeps the loop from passing on a directory that holds nothing. The upload above
    // is there to add a picture file.
    EXPECT_GE(files, 4); // the database with its journal files, the lists, the picture
}


// The fixed code lets a test answer a challenge without reading the picture. login() always uses
// account 10001, so its failures add up on that one account.
class VerifyCodeTest : public HttpTest {
protected:
    void configure(ServerConfig& c) override { c.fixedVerifyCode = "4071"; }

    httplib::Result login(const std::string& password)
    {
        return client().Post("/account/login", "account=10001&password=" + password, "application/x-www-form-urlencoded");
    }
    static std::string challengeIn(const std::string& body)
    {
        // The marker "challenge":" is 13 characters long and the id after it 32. An answer without
        // a challenge gives an empty string, which the size checks in the test catch.
        const auto at = body.find("\"challenge\":\"");
        return at == std::string::npos ? std::string() : body.substr(at + 13, 32);
    }
    httplib::Result commit(const std::string& challenge, const std::string& code)
    {
        return client().Post("/account/verify", "challenge=" + challenge + "&code=" + code,
                             "application/x-www-form-urlencoded");
    }
};

// A challenge stays tied to the login attempt that caused it, including whether its password was
// right. The test therefore keeps two, wrongAttempt and rightAttempt, and sends the correct code
// to both with different outcomes.
TEST_F(VerifyCodeTest, ThreeWrongPasswordsBringAChallengeThatTheRightCodePasses)
{
    LogCapture log;
    EXPECT_EQ(login("wrong-1")->status, 401);
    EXPECT_EQ(login("wrong-2")->status, 401);
    // The third failure itself is answered with a challenge.
    auto third = login("wrong-3");
    EXPECT_EQ(third->status, 403);
    EXPECT_NE(third->body.find("\"ret\":7"), std::string::npos);
    const std::string wrongAttempt = challengeIn(third->body);
    ASSERT_EQ(wrongAttempt.size(), 32u);
    // The right password now also needs the code; a right code completes that attempt only.
    auto right = login(kDemoPassword);
    ASSERT_EQ(right->status, 403);
    const std::string rightAttempt = challengeIn(right->body);
    ASSERT_EQ(rightAttempt.size(), 32u);
    EXPECT_EQ(right->body.find("token"), std::string::npos);

    // The picture is a whole PNG; fetching it again draws it anew.
    auto picture = client().Get(("/account/verify-code/" + rightAttempt).c_str());
    ASSERT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(checkPicture(picture->body), PictureKind::Png);
    auto again = client().Get(("/account/verify-code/" + rightAttempt).c_str());
    EXPECT_EQ(checkPicture(again->body), PictureKind::Png);
    // The code is fixed, so the two pictures differ in how they are drawn and not in what they ask
    // for.
    EXPECT_NE(again->body, picture->body);
    EXPECT_EQ(client().Get(("/account/verify-code/" + std::string(32, 'f')).c_str())->status, 404);

    // A wrong code counts as a failure and brings a new challenge for the same attempt.
    auto wrongCode = commit(rightAttempt, "0000");
    EXPECT_EQ(wrongCode->status, 403);
    EXPECT_NE(wrongCode->body.find("\"ret\":8"), std::string::npos);
    const std::string retry = challengeIn(wrongCode->body);
    ASSERT_EQ(retry.size(), 32u);
    // The wrong code used up this challenge, so even the correct code now gives 400. Only the new
    // id in retry can go on with the attempt.
    EXPECT_EQ(commit(rightAttempt, "4071")->status, 400); // one time only
    ASSERT_EQ(client().Get(("/account/verify-code/" + retry).c_str())->status, 200);
    auto passed = commit(retry, "4071");
    ASSERT_EQ(passed->status, 200) << passed->body;
    EXPECT_NE(passed->body.find("\"token\":\""), std::string::npos);

    // The right code on the attempt with the wrong password does not log in.
    ASSERT_EQ(client().Get(("/account/verify-code/" + wrongAttempt).c_str())->status, 200);
    // The code is correct, but the attempt was made with "wrong-3", so the answer is 401, even
    // though the same account has just logged in through the other challenge.
    EXPECT_EQ(commit(wrongAttempt, "4071")->status, 401);

    const std::string lines = log.all();
    EXPECT_NE(lines.find("login of account 10001 needs a verification code"), std::string::npos);
    EXPECT_NE(lines.find("wrong verification code for account 10001"), std::string::npos);
    EXPECT_EQ(lines.find(kDemoPassword), std::string::npos);
    EXPECT_EQ(lines.find("wrong-3"), std::string::npos);
}

TEST_F(VerifyCodeTest, FailuresAgeOutAndOtherAccountsAreNotGuarded)
{
    EXPECT_EQ(login("a")->status, 401);
    EXPECT_EQ(login("b")->status, 401);
    EXPECT_EQ(client().Post("/account/login", "account=10002&password=" + std::string(kDemoPassword),
                            "application/x-www-form-urlencoded")->status, 200);
    // Eleven minutes put the first two failures out of the count. Otherwise "c" would be the third
    // and bring a 403 with a challenge, as in the test above; instead it gives a plain 401, and
    // the right password then logs in without a code.
    now += 11 * 60;
    EXPECT_EQ(login("c")->status, 401);
    EXPECT_EQ(login(kDemoPassword)->status, 200);
}

} // namespace
