// The player's web page in a real browser: headless Chromium through its WebDriver opens the
// page of a player whose pictures were uploaded and reported like the game does, and whose name
// and notes carry markup; the driver's script reports what is on screen. Screenshots at 360 and
// 1280 px wide go to <build>/test-shots/.
#include "ServerTestSupport.h"
#include "TestPictures.h"

#include <httplib.h>
#include <rapidjson/document.h>

#include <cstdio>

using namespace server;
using namespace server::test;
using namespace KessaHouse;

namespace {

class PlayerPageBrowserTest : public ServerFixture {};

std::string run(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

TEST_F(PlayerPageBrowserTest, APersonSeesTheNamePicturesNotesAndFriendsAndNoScriptRuns)
{
    // Pictures uploaded and reported as the game does.
    httplib::Client http("127.0.0.1", app->httpPort());
    httplib::Headers headers{{"Authorization", "Bearer " + tokenFor(kAlice)}};
    std::vector<std::string> urls;
    for (uint32_t width : {40u, 120u}) {
        PngParts picture;
        picture.width = width;
        picture.height = width / 2;
        auto res = http.Post("/cgi/upload", headers, pngOf(picture), "image/png");
        ASSERT_EQ(res->status, 200);
        const auto at = res->body.find("\"url\":\"");
        urls.push_back(res->body.substr(at + 7, res->body.find('"', at + 7) - at - 7));
    }
    GameSession alice = sessionOf(kAlice);
    C2S_UpdateH5 report;
    report.info.roleUrl = urls[0];
    report.info.roomUrl = urls[1];
    ASSERT_EQ(ask<S2C_UpdateH5>(alice, report).result, 0);

    // A name and notes that would run script if they reached the page as markup.
    const std::string hostileName = "<script>document.title='pwned'</script>";
    auto role = *app->storage().findRole(alice.uid);
    role.nickname = hostileName;
    app->storage().putRole(role);
    for (const std::string text : {"\"><img src=x onerror=\"document.title='pwned'\">", "</style><b>bold</b>"}) {
        Note note;
        note.board = alice.uid;
        note.word.uid = uidOf(kBob);
        note.word.name = "阿杰";
        note.word.time = now.load() + 100;
        note.word.text = text;
        app->storage().addNote(note);
    }
    const auto expected = app->storage().notes(alice.uid, 0, 5);

    const std::string shots = std::string(LUMICOT_BINARY_DIR) + "/test-shots";
    const std::string output = run("python3 " + std::string(LUMICOT_SOURCE_DIR) + "/tests/server/page_in_browser.py " +
                                   config.baseUrl + "/p/10001 " + shots + " 2>&1");
    rapidjson::Document seen;
    seen.Parse(output.c_str());
    ASSERT_FALSE(seen.HasParseError()) << output;
    ASSERT_TRUE(seen.IsObject()) << output;

    EXPECT_STREQ(seen["name"].GetString(), hostileName.c_str());
    EXPECT_STRNE(seen["title"].GetString(), "pwned");
    int loaded = 0;
    for (const auto& picture : seen["pictures"].GetArray()) {
        const std::string id = picture["id"].GetString();
        if (id == "avatar" || id == "room") {
            EXPECT_GT(picture["width"].GetInt(), 0) << id;
            EXPECT_EQ(picture["width"].GetInt(), id == "avatar" ? 40 : 120) << id;
            ++loaded;
        }
        EXPECT_NE(std::string(picture["src"].GetString()), "x"); // no picture made of a note
    }
    EXPECT_EQ(loaded, 2);
    ASSERT_EQ(seen["notes"].Size(), 5u);
    for (rapidjson::SizeType i = 0; i < 5; ++i)
        EXPECT_EQ(seen["notes"][i].GetString(), expected[i].word.text) << i;
    EXPECT_EQ(seen["friends"].Size(), 4u);
    EXPECT_STREQ(seen["friend_page_name"].GetString(), seen["friends"][0]["name"].GetString());
    for (const auto& entry : seen["console"].GetArray()) {
        const std::string message = entry["message"].GetString();
        EXPECT_EQ(message.find("Content Security Policy"), std::string::npos) << message;
        EXPECT_EQ(message.find("pwned"), std::string::npos) << message;
    }
    for (const char* width : {"360", "1280"}) {
        std::ifstream shot(shots + "/player-page-" + width + ".png", std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(shot)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(isPng(data)) << width;
    }
}

} // namespace
