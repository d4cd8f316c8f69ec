// The settings panel through the built game against a development server the test starts:
// logout, the sound and developer switches across a restart, the manual version check and the
// feedback form's refusals, each checked in the game's shots and in what the server holds.
#include "tests/e2e/SettingsPlay.h"

#include "game/account/SettingScene.h"

#include <httplib.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <sqlite3.h>

#include <future>

namespace {

namespace fs = std::filesystem;
using e2e::LogCue;
using e2e::Region;

// The login screen's orange play button (design points 430..710 × 140..210, y up).
const Region kPlayButton{430, 430, 710, 500};
const engine::Color4B kPlayOrange{246, 156, 60, 255};
// Where a toast shows, in the middle of the screen, clear of the settings' moving avatar.
const Region kToastBand{440, 275, 700, 365};
// Right of a dialog, where its shade dims the settings' option list.
const Region kDialogBand{860, 150, 1000, 480};

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A feedback sent with `token` as a player's host sends it; the HTTP status of the answer.
int postFeedback(const lumicot::test::ServerProcess& server, const std::string& token)
{
    httplib::Client client("127.0.0.1", server.httpPort());
    client.set_read_timeout(30);
    httplib::Result result = client.Post("/cgi/feedback", {{"Authorization", "Bearer " + token}},
                                         httplib::Params{{"text1", "Lumicot反馈测试"}, {"text2", "从测试直接发来的反馈"}});
    return result ? result->status : -1;
}

class SettingsPlayTest : public e2e::SettingsPlay {
protected:
    // Runs the game while `steps` act in turn: each waits for the script to save its shot,
    // acts (restarts the server, say) and creates its marker for the script's `await`.
    struct Step {
        std::string shot;
        std::function<void()> act;
        std::string marker;
        // Then, when given: `done` is polled until true, and `doneMarker` is created.
        std::function<bool()> done = nullptr;
        std::string doneMarker = {};
    };
    e2e::ServedRun playWithSteps(const std::string& script, std::vector<LogCue> cues, const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            fs::remove(work / step.marker);
            if (!step.doneMarker.empty()) fs::remove(work / step.doneMarker);
        }
        auto running = std::async(std::launch::async, [&] { return play(script, cues); });
        const auto ended = [&] { return running.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready; };
        for (const Step& step : steps) {
            while (!ended() && !fs::exists(work / "shots" / (step.shot + ".png"))) {
            }
            if (ended()) break;
            step.act();
            std::ofstream(work / step.marker) << "\n";
            if (!step.done) continue;
            while (!ended() && !step.done()) {
            }
            std::ofstream(work / step.doneMarker) << "\n";
        }
        return running.get();
    }
    size_t serverLines(const std::string& what) { return e2e::occurrences(e2e::readAll(work / "server.log"), what); }
};

TEST_F(SettingsPlayTest, LogoutReturnsToTheLoginScreenAndForgetsTheSession)
{
    ASSERT_TRUE(startWithSession());
    // A long display name, to see how the account line beside logout takes it.
    const std::string token = firstLine(data / "session.token");
    {
        std::ifstream in(data / "session.token");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 4u);
        lines[2] = "一个名字非常非常长的玩家他的名字放不下";
        fs::remove(data / "session.token");
        std::ofstream out(data / "session.token");
        for (const std::string& line : lines) out << line << "\n";
    }
    ASSERT_EQ(postFeedback(*server, token), 200) << "the saved token works before the logout";

    const std::string script = toSettings("home") + "shot logout_panel\n" + tapSetting(SettingScene::kLogoutTag) +
                               "await login2 30\nwait 1\nshot logout_login\n";
    const e2e::ServedRun run = play(script, {atHome("home"), LogCue{"LoginScene: enter", 2, "login2"}});
    ASSERT_EQ(run.status, 0) << run.log;
    engine::RefPtr<engine::Image> panel = shot("logout_panel"), back = shot("logout_login");
    EXPECT_LT(e2e::countPixels(*panel, kPlayButton, kPlayOrange, 10), 100) << "the settings show, not the login screen";
    EXPECT_GT(e2e::countPixels(*back, kPlayButton, kPlayOrange, 10), 4000) << "the login screen is back";
    EXPECT_FALSE(fs::exists(data / "session.token")) << "the saved session is gone";
    EXPECT_EQ(postFeedback(*server, token), 401) << "the server refuses the old token";

    // The next start has no session to resume: play opens the account panel, whose account
    // field the script taps (a field not on screen would end the run with an error).
    const std::string again = "wait 1\nshot restart_login\n" + tapAt(centreIn(login.get(), 2)) +
                              "wait 1\nshot restart_account\ntap @widget:5\ntype 10002\nwait 0.3\nshot restart_typed\n";
    const e2e::ServedRun restart = play(again, {});
    ASSERT_EQ(restart.status, 0) << restart.log;
    EXPECT_EQ(restart.log.find("MyRoomScene: enter"), std::string::npos) << restart.log;
    EXPECT_GT(e2e::countPixels(*shot("restart_login"), kPlayButton, kPlayOrange, 10), 4000);
    engine::RefPtr<engine::Image> panelShown = shot("restart_account"), typed = shot("restart_typed");
    EXPECT_GT(differing(*shot("restart_login"), *panelShown, {300, 150, 836, 490}), 20000) << "the account panel is open";
    EXPECT_GT(differing(*panelShown, *typed, regionOf(login.get(), 5)), 50) << "the account field takes the typing";
}

TEST_F(SettingsPlayTest, SoundOffStaysOffAcrossARestart)
{
    ASSERT_TRUE(startWithSession());
    const std::string first = toSettings("home1") + "shot sound_on\n" + tapSetting(SettingScene::kSoundTag) +
                              "wait 0.5\nshot sound_off\n";
    const e2e::ServedRun run1 = play(first, {atHome("home1")});
    ASSERT_EQ(run1.status, 0) << run1.log;
    EXPECT_NE(e2e::readAll(data / "UserDefault.json").find("\"AUDIO_ENABLED_CONFIG\": false"), std::string::npos)
        << e2e::readAll(data / "UserDefault.json");

    // The second start taps the settings button, the form and its close while the sound is
    // off, then the switch, then two buttons: only those two click.
    const std::string second = toSettings("home2") + "shot sound_restart\n" + tapSetting(SettingScene::kFeedbackTag) +
                               "wait 0.3\n" + tapSetting(SettingScene::kCloseFormTag) + "wait 0.3\n" +
                               tapSetting(SettingScene::kSoundTag) + "wait 0.5\nshot sound_on_again\n" +
                               tapSetting(SettingScene::kFeedbackTag) + "wait 0.3\n" +
                               tapSetting(SettingScene::kCloseFormTag) + "wait 0.3\n";
    const e2e::ServedRun run2 = play(second, {atHome("home2")}, {"--audio-log", (work / "audio2.log").string()});
    ASSERT_EQ(run2.status, 0) << run2.log;
    const std::string audio = e2e::readAll(work / "audio2.log");
    EXPECT_EQ(e2e::occurrences(audio, "/FX_click_st.mp3\n"), 2u) << audio;
    EXPECT_EQ(audio.find("ui11_setup.mp3"), std::string::npos) << "the settings button is silent too\n" << audio;

    const Region sound = regionOf(settings.get(), SettingScene::kSoundTag, 3);
    engine::RefPtr<engine::Image> on = shot("sound_on"), off = shot("sound_off"), restarted = shot("sound_restart"),
                                  onAgain = shot("sound_on_again");
    EXPECT_GT(differing(*on, *off, sound), area(sound) / 10) << "the off picture differs from the on picture";
    EXPECT_LT(differing(*off, *restarted, sound), area(sound) / 50) << "still off after the restart";
    EXPECT_LT(differing(*on, *onAgain, sound), area(sound) / 50) << "on again";
}

TEST_F(SettingsPlayTest, DeveloperSwitchesOffStayOffAndTakeEffectAfterARestart)
{
    ASSERT_TRUE(startWithSession());
    std::string unlock;
    for (int i = 0; i < SettingScene::kUnlockTaps; ++i) unlock += tapCounter();
    unlock += tapFooter() + "wait 0.5\n";
    const std::string first = toSettings("home1") + unlock + "shot developer_on\n" + tapDeveloper(1) + tapDeveloper(2) +
                              tapDeveloper(4) + "wait 0.5\nshot developer_off\n";
    const e2e::ServedRun run1 = play(first, {atHome("home1")});
    ASSERT_EQ(run1.status, 0) << run1.log;

    // The server now asks for a required update and has an announcement: with the switches off
    // neither shows, and the version check finds no network.
    ASSERT_TRUE(restartServer({{"update-code", "1"}, {"update-text", "发现新版本，请更新后再玩"},
                               {"notice-flag", "1"}, {"notice-text", "今晚十点停服维护"}}));
    const size_t announcementsBefore = serverLines("GET /cgi/announcement");
    const size_t checksBefore = serverLines("GET /cgi/updateInfo status=200");
    const std::string second = "await checked 30\nwait 1\nshot developer_start\n" + toSettings("home2") + unlock +
                               "shot developer_restart\n" + tapDeveloper(81) + "wait 0.5\nshot developer_closed\n" +
                               tapSetting(SettingScene::kVersionTag) + "wait 0.3\nshot developer_offline\n";
    const e2e::ServedRun run2 =
        play(second, {atHome("home2"), LogCue{"GET /cgi/updateInfo status=200", checksBefore + 1, "checked", "server"}});
    ASSERT_EQ(run2.status, 0) << run2.log;

    const Region switches[] = {regionOf(developer.get(), 1, 3), regionOf(developer.get(), 2, 3), regionOf(developer.get(), 4, 3)};
    engine::RefPtr<engine::Image> on = shot("developer_on"), off = shot("developer_off"), restarted = shot("developer_restart");
    for (const Region& place : switches) {
        EXPECT_GT(differing(*on, *off, place), area(place) / 10) << "each switch shows its off picture";
        EXPECT_LT(differing(*off, *restarted, place), area(place) / 50) << "and shows it after the restart";
    }
    EXPECT_GT(e2e::countPixels(*shot("developer_start"), kPlayButton, kPlayOrange, 10), 4000)
        << "the required update brings no dialog";
    EXPECT_EQ(serverLines("GET /cgi/announcement"), announcementsBefore) << "the announcement is not even asked for";
    engine::RefPtr<engine::Image> closed = shot("developer_closed"), offline = shot("developer_offline");
    EXPECT_GT(differing(*closed, *offline, kToastBand), 2000) << "the toast \"当前网络不可用\" shows";
}

TEST_F(SettingsPlayTest, ManualVersionCheckShowsWhatTheServerAnswers)
{
    ASSERT_TRUE(startWithSession());
    // Each check first brings the server back with its case's answer, while the game waits.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> config;
        const char* after; // what the script does once the answer shows
    } cases[] = {
        {"latest", {}, "wait 2.5\n"},
        {"negative", {{"update-code", "-3"}, {"update-status", "服务器正在维护，请稍后再试"}}, "wait 2.5\n"},
        {"optional_cancel", {{"update-code", "3"}, {"update-text", "新版本有更多家具，要更新吗？"}}, "tap @dialog:cancel\nwait 0.5\n"},
        {"optional_update", {{"update-code", "3"}, {"update-text", "新版本有更多家具，要更新吗？"}, {"update-url", "http://127.0.0.1:9/optional"}},
         "tap @dialog:done\nwait 0.5\n"},
        {"update", {{"update-code", "2"}, {"update-text", "请更新到新版本"}, {"update-url", "http://127.0.0.1:9/update"}},
         "tap @dialog:done\nwait 0.5\n"},
        {"required", {{"update-code", "1"}, {"update-text", "发现新版本，请更新后再玩"}}, "tap @dialog:done\nawait login2 30\nwait 1\n"},
    };
    std::string script = toSettings("home");
    std::vector<Step> steps;
    for (const Case& c : cases) {
        const std::string name = c.name;
        script += "shot ready_" + name + "\nawait config_" + name + " 60\n" + tapSetting(SettingScene::kVersionTag) +
                  "await answer_" + name + " 30\nwait 0.5\nshot check_" + name + "\n" + c.after + "shot after_" + name + "\n";
        auto seen = std::make_shared<size_t>(0);
        steps.push_back({"ready_" + name,
                         [this, c, seen] {
                             EXPECT_TRUE(restartServer(c.config));
                             *seen = serverLines("GET /cgi/updateInfo status=200");
                         },
                         "config_" + name,
                         [this, seen] { return serverLines("GET /cgi/updateInfo status=200") > *seen; },
                         "answer_" + name});
    }
    const e2e::ServedRun run = playWithSteps(script, {atHome("home"), LogCue{"LoginScene: enter", 2, "login2"}}, steps);
    ASSERT_EQ(run.status, 0) << run.log;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RefPtr<engine::Image> ready = shot(std::string("ready_") + c.name),
                                      check = shot(std::string("check_") + c.name),
                                      after = shot(std::string("after_") + c.name);
        const bool dialog = c.config.size() > 1 && c.config[0].second != "-3";
        EXPECT_GT(differing(*ready, *check, kToastBand), 2000) << "the answer shows";
        EXPECT_EQ(differing(*ready, *check, kDialogBand) > area(kDialogBand) / 2, dialog) << "as a dialog or a toast";
    }
    EXPECT_LT(differing(*shot("ready_optional_cancel"), *shot("after_optional_cancel"), kDialogBand), 50)
        << "取消 closes the dialog";
    EXPECT_GT(e2e::countPixels(*shot("after_required"), kPlayButton, kPlayOrange, 10), 4000)
        << "确定 of the required update runs the login screen";
    // "更新" of the optional and the plain update opens its address: in a headless run, a log line.
    EXPECT_EQ(e2e::occurrences(run.log, "open-url http://127.0.0.1:9/optional\n"), 1u) << run.log;
    EXPECT_EQ(e2e::occurrences(run.log, "open-url http://127.0.0.1:9/update\n"), 1u) << run.log;
    EXPECT_EQ(e2e::occurrences(run.log, "open-url "), 2u) << "取消 opens nothing";
    for (const char* name : {"optional_update", "update"})
        EXPECT_LT(differing(*shot(std::string("ready_") + name), *shot(std::string("after_") + name), kDialogBand), 50)
            << name << ": the dialog is gone";
}

// Every stored feedback text, in order.
std::vector<std::string> storedFeedback(const fs::path& database)
{
    std::vector<std::string> texts;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT text2 FROM feedback ORDER BY id", -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return texts;
}

// The form's placeholder moves with the box when the keyboard shows; typed control characters
// are not stored; 9 and 1010 characters bring their toasts and store nothing (10 000 are refused
// in-process: the text view lays its text out again for every typed character).
TEST_F(SettingsPlayTest, FeedbackFormRefusesWhatItShouldAndStoresTextWithoutControlCharacters)
{
    ASSERT_TRUE(startWithSession());
    const std::string typedControls = "控制\x01字符\x07的\x1B反馈\x7F文字\t测试";
    const std::string script =
        toSettings("home") + tapSetting(SettingScene::kFeedbackTag) + "wait 0.5\nshot form_lowered\n" +
        "tap @widget:100\nwait 0.5\nshot form_risen\ntype " + typedControls + "\nwait 0.3\nshot typed_controls\n" +
        "tap @widget:101\nawait stored 30\nwait 0.5\nshot stored\n" + tapSetting(SettingScene::kFeedbackTag) +
        "wait 0.5\ntap @widget:100\ntype 123456789\ntap @widget:101\nwait 0.3\nshot nine\nwait 2.2\n" +
        "tap @widget:100\ntype " + std::string(1001, 'x') + "\ntap @widget:101\nwait 0.3\nshot long\n";
    const e2e::ServedRun run = play(script, {atHome("home"), LogCue{"POST /cgi/feedback status=200", 1, "stored", "server"}});
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.log.find("the typing went nowhere"), std::string::npos) << run.log;
    server->stop();
    const std::vector<std::string> texts = storedFeedback(work / "server" / "lumicot.sqlite");
    ASSERT_EQ(texts.size(), 1u) << "only the clean text is stored";
    EXPECT_EQ(texts[0], "控制字符的反馈文字\t测试");

    // The text area before and after the keyboard shows: the placeholder's pixels move with it.
    // The box sits at the visible height less its height less 86 until the keyboard shows, then
    // at the visible height less its height plus 50.
    engine::ui::Widget* box = settings->seekWidgetByTag(SettingScene::kBoxTag);
    const int drop = int(box->getPositionY() - (640 - box->getContentSize().height - 86));
    const int rise = 136;
    Region lowered = regionOf(settings.get(), SettingScene::kTextAreaTag);
    lowered.top += drop;
    lowered.bottom += drop;
    const Region risen{lowered.left, lowered.top - rise, lowered.right, lowered.bottom - rise};
    engine::RefPtr<engine::Image> before = shot("form_lowered"), after = shot("form_risen");
    int moved = 0;
    for (int y = lowered.top; y < lowered.bottom; ++y)
        for (int x = lowered.left; x < lowered.right; ++x)
            moved += before->pixelAt(x, y) != after->pixelAt(x, y - rise);
    EXPECT_LT(moved, area(lowered) / 100) << "the text area and its placeholder rise together by " << rise;
    EXPECT_GT(differing(*after, *shot("typed_controls"), risen), 200) << "the typed text shows in the risen area";
    EXPECT_EQ(differing(*after, *shot("typed_controls"), {0, risen.bottom + 2, 1136, 640}), 0) << "and not below it";
    EXPECT_GT(differing(*shot("typed_controls"), *shot("nine"), kToastBand), 2000) << "请输入不少于10个字！";
    EXPECT_GT(differing(*shot("typed_controls"), *shot("long"), kToastBand), 2000) << "请保持输入字数在1000以内！";
}

// Sets one number in the game's settings file, as a player's clock two days back would have.
bool storeTime(const fs::path& settingsFile, const char* key, double seconds)
{
    rapidjson::Document settings;
    settings.Parse(e2e::readAll(settingsFile).c_str());
    if (settings.HasParseError() || !settings.IsObject()) return false;
    if (settings.HasMember(key)) settings.RemoveMember(key);
    rapidjson::Value name(key, settings.GetAllocator());
    rapidjson::Value value(seconds);
    settings.AddMember(name, value, settings.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    settings.Accept(writer);
    std::ofstream(settingsFile, std::ios::trunc) << buffer.GetString();
    return true;
}

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The login screen with a dialog over it: the play button dimmed.
bool dialogOverLogin(const engine::Image& image)
{
    return e2e::countPixels(image, kPlayButton, kPlayOrange, 10) < 100;
}

// The announcement once a day: at the first start, not after coming back to the foreground,
// not at the next start, again once its stored time lies two days back; with the optional
// update at the same start, both dialogs, one after the other.
TEST_F(SettingsPlayTest, TheAnnouncementShowsOnceADay)
{
    configure({{"notice-flag", "1"}, {"notice-text", "今晚十点停服维护，请提前下线"}});
    ASSERT_TRUE(server->start());
    const auto checked = [this](const std::string& marker) {
        return LogCue{"GET /cgi/updateInfo status=200", serverLines("GET /cgi/updateInfo status=200") + 1, marker, "server"};
    };
    const std::string first = "await started 30\nwait 1\nshot announce_first\ntap @dialog:done\nwait 0.5\n"
                              "shot announce_closed\nbackground\nwait 0.5\nforeground\nawait again 30\nwait 1\n"
                              "shot announce_foreground\n";
    LogCue again = checked("again");
    again.nth += 1;
    const e2e::ServedRun run1 = play(first, {checked("started"), again});
    ASSERT_EQ(run1.status, 0) << run1.log;
    EXPECT_TRUE(dialogOverLogin(*shot("announce_first")));
    EXPECT_FALSE(dialogOverLogin(*shot("announce_closed")));
    EXPECT_FALSE(dialogOverLogin(*shot("announce_foreground"))) << "not again after the foreground";

    const std::string restart = "await started 30\nwait 1\nshot announce_restart\n";
    const e2e::ServedRun run2 = play(restart, {checked("started")});
    ASSERT_EQ(run2.status, 0) << run2.log;
    EXPECT_FALSE(dialogOverLogin(*shot("announce_restart"))) << "not again at the next start";

    ASSERT_TRUE(storeTime(data / "UserDefault.json", "SYSTEM_INFO_ANN_KEY", secondsNow() - 2 * 86400));
    const std::string later = "await started 30\nwait 1\nshot announce_two_days\n";
    const e2e::ServedRun run3 = play(later, {checked("started")});
    ASSERT_EQ(run3.status, 0) << run3.log;
    EXPECT_TRUE(dialogOverLogin(*shot("announce_two_days"))) << "again two days later";

    // Both at one start: the announcement and the optional update, each answered in turn.
    ASSERT_TRUE(storeTime(data / "UserDefault.json", "SYSTEM_INFO_ANN_KEY", secondsNow() - 2 * 86400));
    ASSERT_TRUE(restartServer({{"notice-flag", "1"}, {"notice-text", "今晚十点停服维护，请提前下线"},
                               {"update-code", "3"}, {"update-text", "新版本有更多家具，要更新吗？"}}));
    const std::string both = "await started 30\nwait 1.5\nshot both_first\ntap @dialog:done\nwait 0.5\n"
                             "shot both_second\ntap @dialog:done\nwait 0.5\nshot both_none\n";
    const e2e::ServedRun run4 = play(both, {checked("started")});
    engine::RefPtr<engine::Image> firstDialog = shot("both_first"), secondDialog = shot("both_second");
    ASSERT_EQ(run4.status, 0) << run4.log;
    EXPECT_TRUE(dialogOverLogin(*firstDialog));
    EXPECT_TRUE(dialogOverLogin(*secondDialog)) << "the second dialog comes once the first is answered";
    EXPECT_GT(differing(*firstDialog, *secondDialog, {300, 200, 836, 340}), 500) << "with its own text";
    EXPECT_FALSE(dialogOverLogin(*shot("both_none")));
}

// The start's update answers: code 2's "确定" opens the address (a log line, no program), and
// the optional update of code 3 is offered once a day.
TEST_F(SettingsPlayTest, UpdateAnswersAtStart)
{
    configure({{"update-code", "2"}, {"update-text", "请更新到新版本"}, {"update-url", "http://127.0.0.1:9/download"}});
    ASSERT_TRUE(server->start());
    const auto checked = [this](const std::string& marker) {
        return LogCue{"GET /cgi/updateInfo status=200", serverLines("GET /cgi/updateInfo status=200") + 1, marker, "server"};
    };
    const e2e::ServedRun run1 =
        play("await started 30\nwait 1\nshot code2_dialog\ntap @dialog:done\nwait 0.5\nshot code2_done\n", {checked("started")});
    ASSERT_EQ(run1.status, 0) << run1.log;
    EXPECT_TRUE(dialogOverLogin(*shot("code2_dialog")));
    EXPECT_EQ(e2e::occurrences(run1.log, "open-url http://127.0.0.1:9/download\n"), 1u) << run1.log;
    EXPECT_EQ(e2e::occurrences(run1.log, "open-url "), 1u) << run1.log;

    ASSERT_TRUE(restartServer({{"update-code", "3"}, {"update-text", "新版本有更多家具，要更新吗？"}}));
    const std::string offer = "await started 30\nwait 1\nshot code3_offer\ntap @dialog:cancel\nwait 0.5\nshot code3_closed\n";
    const e2e::ServedRun run2 = play(offer, {checked("started")});
    ASSERT_EQ(run2.status, 0) << run2.log;
    EXPECT_TRUE(dialogOverLogin(*shot("code3_offer")));
    EXPECT_FALSE(dialogOverLogin(*shot("code3_closed")));
    const e2e::ServedRun run3 = play("await started 30\nwait 1\nshot code3_again\n", {checked("started")});
    ASSERT_EQ(run3.status, 0) << run3.log;
    EXPECT_FALSE(dialogOverLogin(*shot("code3_again"))) << "a second start within the day offers nothing";
}

} // namespace
