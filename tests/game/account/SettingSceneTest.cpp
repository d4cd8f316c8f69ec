// The settings panel in-process with a recording host: the feedback rule and its one-at-a-time
// send, the manual version check, the sound switch, the text view's frame, keyboard moves,
// logout and the pictures released on leaving.
#include "tests/game/protocol/FakeHostServices.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "game/account/EnvironmentScene.h"
#include "game/account/FeedbackText.h"
#include "game/account/SettingScene.h"
#include "game/app/UserAccount.h"
#include "game/account/SystemInfo.h"
#include "game/app/AudioEngine.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/LaunchHooks.h"
#include "game/app/PushButton.h"
#include "game/app/SettingsKeys.h"
#include "game/app/Toast.h"
#include "engine/label/Label.h"

#include <SDL.h>

#include <cstring>
#include <memory>

namespace {

// Whole copies are appended, so when piece is one UTF-8 character of several bytes, times counts
// characters and not bytes. Zero times gives an empty string.
std::string repeat(const std::string& piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Records what the panel sets on the host's text view so that tests can read it back. The text
// field doubles as the player's typing: submit() writes it directly and getText() hands it to the
// panel. Colours, font size and the enabled state are dropped, so no test here can check them.
class RecordingTextView : public host::TextViewHelper {
public:
    void createTextView(float scale) override { createdScale = scale; }
    void setRect(int x, int y, int w, int h) override { rect = {x, y, w, h}; }
    void setText(const std::string& value) override { text = value; }
    std::string getText() override { return text; }
    void setPlacehold(const std::string& value) override { placeholder = value; }
    std::string getPlacehold() override { return placeholder; }
    void setTextColor(int, int, int, int) override {}
    void setBackgroundColor(int, int, int, int) override {}
    void setPlaceholdColor(int, int, int, int) override {}
    void setFontSize(float) override {}
    void setVisible(bool value) override { visible = value; }
    void setEnable(bool) override {}

    float createdScale = 0;
    // Stays empty until the first setRect(), so a check for four entries shows that the panel
    // placed the view and makes indexing valid.
    std::vector<int> rect;
    std::string text, placeholder;
    // Starts as true so that a test finding it false knows the panel hid the view itself.
    bool visible = true;
};

// Notes outgoing requests and does nothing else with them. No answer ever comes back by itself: a
// test that wants one sets the result and dispatches the event through post().
class SettingsHost : public FakeHostServices {
public:
    void sendFeedback(const std::string& title, const std::string& text) override { feedback.push_back({title, text}); }
    void checkUpdateInfo() override { ++updateChecks; }
    bool isNetworkAvailable() override { return network; }
    void openUrl(const std::string& url) override { opened.push_back(url); }
    // The same recorder is returned each time, so what one panel left in it is still there for the
    // next panel made in the same test.
    host::TextViewHelper& textView() override { return view; }

    std::vector<std::pair<std::string, std::string>> feedback;
    int updateChecks = 0;
    bool network = true;
    std::vector<std::string> opened;
    RecordingTextView view;
};

// Builds a real panel from the layouts under content/, with a temporary directory as the writable
// path. Tests call the panel's click handlers directly for most steps and tap real buttons where
// the touch itself matters.
class SettingSceneTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        files = engine::FileUtils::getInstance();
        savedPaths = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        files->setWritablePath(dir.path());
        // Dropped after the writable path has changed, so settings held in memory by an earlier
        // test do not carry over into this one.
        engine::UserDefault::destroyInstance();
        // The host must be in place before the panel is created, because creation already sets the
        // text view's placeholder, frame and visibility.
        host::setServices(&host_);
        SystemInfo::destroyInstance();
        // Stands for the real login scene: it counts the requests and returns an empty scene. The
        // lambda captures the fixture, so TearDown() resets the hooks before the fixture goes
        // away.
        launchHooks().createLoginScene = [this]() -> engine::Scene* {
            ++loginScenes;
            return engine::Scene::create();
        };
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        panel = SettingScene::create();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null
        // panel. TearDown() still runs.
        ASSERT_NE(panel, nullptr);
        scene->addChild(panel);
        lumicot::test::stepFrames(1);
    }
    void TearDown() override
    {
        SystemInfo::destroyInstance();
        resetLaunchHooks();
        // The engine is torn down while host_ is still installed, because a panel that leaves can
        // still call the host to hide its text view. The services are cleared only afterwards.
        EngineTest::TearDown();
        host::setServices(nullptr);
        files->setSearchPaths(savedPaths);
        engine::UserDefault::destroyInstance();
    }
    // Dispatches a host event and then runs the main-thread queue, so reactions that were queued
    // there have finished before the caller checks anything. The cast only satisfies the
    // dispatcher's non-const parameter. Callers pass string literals, so a listener must not write
    // through the pointer.
    void post(const char* event, const char* data = nullptr)
    {
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event, const_cast<char*>(data));
        engine::drainMainThreadQueue();
    }
    // Gives the text of a toast that is still attached to a parent. An empty result means that no
    // toast is showing, which lets tests compare with "" for silence.
    std::string toastText() const
    {
        Toast* toast = Toast::current();
        return toast && toast->getParent() && toast->getLabel() ? toast->getLabel()->getString() : "";
    }
    // The picture the toast's icon shows: the done or the attention icon.
    std::string toastIcon() const
    {
        Toast* toast = Toast::current();
        if (!toast || !toast->getParent() || !toast->getBackground()) return "";
        // The first sprite among the background's children is taken as the icon. Its file is found
        // backwards, from the texture to the key under which the cache holds it.
        for (engine::Node* child : toast->getBackground()->getChildren())
            if (auto* icon = dynamic_cast<engine::Sprite*>(child))
                return engine::TextureCache::getInstance().getKeyForTexture(icon->getTexture());
        return "";
    }
    // Looks only at the panel's direct children. A dialog put on the director's notification node,
    // where the automatic check shows its own, is therefore not found here.
    DialogLayer* panelDialog() const
    {
        for (engine::Node* child : panel->getChildren())
            if (auto* dialog = dynamic_cast<DialogLayer*>(child)) return dialog;
        return nullptr;
    }
    // Puts the text where the host would have left it and calls the handler without touching the
    // button. A disabled button does not stop this call, so a refused second send must come from
    // the handler itself.
    void submit(const std::string& typed)
    {
        host_.view.text = typed;
        panel->commitFeedButtonClicked();
    }

    testing_support::TempDirectory dir;
    engine::FileUtils* files = nullptr;
    std::vector<std::string> savedPaths;
    SettingsHost host_;
    // Plain pointers that own nothing: the director holds the scene, and the scene holds the
    // panel.
    engine::Scene* scene = nullptr;
    SettingScene* panel = nullptr;
    int loginScenes = 0;
};

// Runs the feedback rule without a panel. Length is counted in characters after cleaning, and both
// limits are inclusive: 10 and 1000 pass, 9 and 1001 are refused. The result's text field carries
// either the cleaned text or the toast to show.
TEST(FeedbackTextTest, CountsWhatIsSent)
{
    // One character of four bytes in UTF-8. Ten of them are 40 bytes but count as 10.
    const std::string emoji = "\xF0\x9F\x98\x80";
    // Each group is 1 + 2 + 3 + 4 = 10 bytes for four characters, so 250 groups make 2500 bytes. A
    // rule that counted bytes would refuse this text.
    const std::string mixed = repeat("a\xC3\xA9\xE4\xB8\xAD" + emoji, 250); // 1 to 4 bytes, 1000 characters
    // Cleaning comes before counting: ten spaces and a letter are 11 typed characters, but one
    // remains and the text is refused. Ideographic spaces (E3 80 80) are stripped from the ends
    // like ASCII blanks. Among control characters the line feed survives, while the two-byte C2 85
    // goes. Some literals are split in two because a \x escape swallows all hex digits after it,
    // so a following "a" or "c" would change the byte.
    struct Case {
        const char* name;
        std::string typed;
        bool accepted;
        std::string result; // the text sent, or the toast
    } cases[] = {
        {"9 ASCII", repeat("a", 9), false, "请输入不少于10个字！"},
        {"10 ASCII", repeat("a", 10), true, repeat("a", 10)},
        {"1000 ASCII", repeat("a", 1000), true, repeat("a", 1000)},
        {"1001 ASCII", repeat("a", 1001), false, "请保持输入字数在1000以内！"},
        {"three Chinese count 3", "中文字", false, "请输入不少于10个字！"},
        {"ten Chinese", repeat("中", 10), true, repeat("中", 10)},
        {"ten emoji", repeat(emoji, 10), true, repeat(emoji, 10)},
        {"mixed widths at 1000", mixed, true, mixed},
        {"ten spaces and a letter", repeat(" ", 10) + "a", false, "请输入不少于10个字！"},
        {"inner blanks kept", "abc  def\tghi", true, "abc  def\tghi"},
        {"ends stripped", " \t\r\n\xE3\x80\x80" "abcdefghij\r\n  \xE3\x80\x80", true, "abcdefghij"},
        {"line breaks unified", "abcde\r\nfgh\rij", true, "abcde\nfgh\nij"},
        {"invalid bytes dropped", "abc\xFF\xC3" "defghij\x80", true, "abcdefghij"},
        {"control characters dropped", "ab\x01" "cd\x7F" "ef\x1B" "gh\xC2\x85" "ij\nk", true, "abcdefghij\nk"},
        {"control characters do not count", repeat("\x07", 5) + "abcdefghi", false, "请输入不少于10个字！"},
        {"10 000 characters", repeat("x", 10000), false, "请保持输入字数在1000以内！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FeedbackCheck check = checkFeedbackText(c.typed);
        EXPECT_EQ(check.accepted, c.accepted);
        // Checked for refused rows too, so each refusal must also name the right limit.
        EXPECT_EQ(check.text, c.result);
    }
}

// Checks the state right after creation, before any click: the main panel is up, the form is
// hidden, and the host's text view already exists but is empty and invisible.
TEST_F(SettingSceneTest, BuiltFromItsLayout)
{
    EXPECT_TRUE(panel->getMainPanel()->isVisible());
    EXPECT_FALSE(panel->getFeedbackPanel()->isVisible());
    EXPECT_FALSE(host_.view.visible);
    EXPECT_EQ(host_.view.text, "");
    EXPECT_EQ(host_.view.placeholder, SettingScene::kPlaceholder);
    // The tags are those the layout gives its buttons. Renumbering a button in the layout without
    // changing the code would show up here as a null pointer.
    for (int tag : {81, 85, 88, 89, 90, 91, 95, 101}) {
        SCOPED_TRACE(tag);
        EXPECT_NE(panel->getButton(tag), nullptr);
    }
    // The text area's frame on the 1136 x 640 design screen, y downwards, at scale 1.
    ASSERT_EQ(host_.view.rect.size(), 4u);
    EXPECT_EQ(host_.view.rect[2], 600);
    EXPECT_EQ(host_.view.rect[3], 240);
    EXPECT_GE(host_.view.rect[0], 0);
    EXPECT_GE(host_.view.rect[1], 0);
    // With a frame of 600 x 240, x may be at most 1136 - 600 = 536 and y at most 640 - 240 = 400.
    EXPECT_LE(host_.view.rect[0] + 600, 1136);
    EXPECT_LE(host_.view.rect[1] + 240, 640);
}

// The account line beside logout: the display name and the account number, broken between
// characters (no spaces needed) at 300 points.
TEST_F(SettingSceneTest, AccountLineShowsTheNameAndNumberAndWrapsAt300)
{
    // An empty name still leaves the number in its brackets. The long name has no spaces, so it
    // can only get a second line by breaking between characters.
    struct Case {
        const char* name;
        int64_t account;
        const char* line;
        bool wraps;
    } cases[] = {
        {"阿杰", 10002, "阿杰(10002)", false},
        {"", 7, "(7)", false},
        {"一个名字非常非常长的玩家他的名字放不下", 10005, "一个名字非常非常长的玩家他的名字放不下(10005)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        UserAccount::getInstance()->setLoginExtra(c.name);
        UserAccount::getInstance()->setAccountNumber(c.account);
        // A new panel is made for each row, after the account is set, because the line is built
        // during creation. The RefPtr keeps the panel alive although it never joins a scene.
        engine::RefPtr<SettingScene> fresh = SettingScene::create();
        ASSERT_TRUE(fresh);
        engine::Node* options = fresh->getMainPanel()->seekWidgetByTag(SettingScene::kOptionsTag);
        ASSERT_NE(options, nullptr);
        engine::Label* line = nullptr;
        // The label is found by its complete text, so a wrong name, number or bracket ends in the
        // null check below and not in a later comparison.
        for (engine::Node* child : options->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child); label && label->getString() == c.line) line = label;
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getStringNumLines() > 1, c.wraps);
        EXPECT_LE(line->getContentSize().width, 300);
        engine::ui::Button* logout = fresh->getButton(SettingScene::kLogoutTag);
        // The line's x is taken as its left edge, so adding its width gives the right edge. The
        // button's left edge is its x less anchor times width: at x 500, with anchor 0.5 and width
        // 100, that is 450.
        EXPECT_LT(line->getPositionX() + line->getContentSize().width,
                  logout->getPositionX() - logout->getAnchorPoint().x * logout->getContentSize().width)
            << "the line ends before the logout button";
        EXPECT_FLOAT_EQ(line->getPositionY(), fresh->getButton(SettingScene::kLogoutTag)->getPositionY());
    }
    // The account is a shared instance that this fixture does not clear, so it is reset here to
    // keep the last row's name away from later tests.
    UserAccount::getInstance()->reset();
}

// Follows one form through a refused text, a send, a failed answer, a second send and a successful
// answer. The steps depend on each other, since each starts from the state the last one left.
TEST_F(SettingSceneTest, FeedbackFormSendsOnceAndAnswers)
{
    panel->feedBackButtonClicked();
    EXPECT_FALSE(panel->getMainPanel()->isVisible());
    EXPECT_TRUE(panel->getFeedbackPanel()->isVisible());
    EXPECT_TRUE(host_.view.visible);

    submit("short");
    EXPECT_EQ(toastText(), "请输入不少于10个字！");
    EXPECT_TRUE(host_.feedback.empty());

    // The blanks and the line break at the ends are removed, which leaves 19 characters. The
    // spaces inside stay, as the recorded text shows.
    submit("  a good game, thanks \n");
    ASSERT_EQ(host_.feedback.size(), 1u);
    EXPECT_EQ(host_.feedback[0].first, "Lumicot反馈测试");
    EXPECT_EQ(host_.feedback[0].second, "a good game, thanks");
    // This text would pass the length rule, so an unchanged count shows that the pending send
    // alone holds it back.
    submit("a second one while waiting");
    EXPECT_EQ(host_.feedback.size(), 1u);
    EXPECT_FALSE(panel->getButton(SettingScene::kSubmitTag)->isEnabled());

    // A failure keeps the form open and enables the button again, so the player can retry. Only
    // success returns to the main panel.
    post(EVENT_KESSA_SEND_FEEDBACK, "FAILURE");
    EXPECT_EQ(toastText(), "提交失败了,请稍后再试");
    EXPECT_TRUE(panel->getFeedbackPanel()->isVisible());
    EXPECT_TRUE(panel->getButton(SettingScene::kSubmitTag)->isEnabled());

    submit("another try at feedback");
    ASSERT_EQ(host_.feedback.size(), 2u);
    post(EVENT_KESSA_SEND_FEEDBACK, "SUCCESS");
    EXPECT_EQ(toastText(), "感谢你的宝贵意见");
    EXPECT_TRUE(panel->getMainPanel()->isVisible());
    EXPECT_FALSE(panel->getFeedbackPanel()->isVisible());
    // The text is cleared on success so that the form does not open next time with feedback
    // already sent.
    EXPECT_EQ(host_.view.text, "");
    EXPECT_FALSE(host_.view.visible);
}

// Closing the form while a send waits lets the next feedback go out; the late answer still
// shows its toast.
TEST_F(SettingSceneTest, ClosingTheFormEndsTheWaitForTheSend)
{
    panel->feedBackButtonClicked();
    submit("the first feedback text");
    ASSERT_EQ(host_.feedback.size(), 1u);
    EXPECT_FALSE(panel->getButton(SettingScene::kSubmitTag)->isEnabled());
    // No answer has been posted, so it is closing the form that ends the wait and enables the
    // button again.
    panel->dismissFeedButtonClicked();
    EXPECT_FALSE(host_.view.visible);
    EXPECT_TRUE(panel->getButton(SettingScene::kSubmitTag)->isEnabled());
    panel->feedBackButtonClicked();
    submit("the second feedback text");
    // Two recorded sends show that the handler's own block was lifted, and not just the button's
    // state.
    EXPECT_EQ(host_.feedback.size(), 2u);
}

// Walks the update codes through the panel's own check. Codes -2 and 0 give a toast, 1 to 3 a
// dialog, and 7, which has no meaning here, gives nothing but still ends the wait.
TEST_F(SettingSceneTest, ManualVersionCheck)
{
    // The last two flags are read only for rows with a dialog, after its done button has been
    // tapped. Codes 2 and 3 both open the address and differ in the cancel button, while code 1
    // runs the login scene.
    struct Case {
        int code;
        std::string toast;
        bool dialog, cancel;
        bool opensUrl, loginScene;
    } cases[] = {
        {-2, "服务器不可达", false, false, false, false},
        {0, "当前已是最新版本", false, false, false, false},
        {2, "", true, false, true, false},
        {3, "", true, true, true, false},
        {7, "", false, false, false, false},
        {1, "", true, false, false, true}, // last: the login scene replaces the panel's scene
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The current toast is shared, so one left by the previous row would otherwise be read as
        // this row's answer.
        Toast::dismiss();
        host_.opened.clear();
        loginScenes = 0;
        panel->checkButtonClicked();
        EXPECT_TRUE(panel->isWaitingForUpdate());
        // The event carries no data. The panel reads the answer from SystemInfo, so the answer
        // must be stored before the event is posted.
        SystemInfo::getInstance()->setUpdateInfo(c.code, c.code == 0 ? "当前已是最新版本" : "有新版本", "http://update",
                                                 "服务器不可达");
        post(EVENT_GET_UPDATE_INFO);
        EXPECT_FALSE(panel->isWaitingForUpdate());
        EXPECT_EQ(toastText(), c.toast);
        DialogLayer* dialog = panelDialog();
        ASSERT_EQ(dialog != nullptr, c.dialog);
        if (!dialog) continue;
        EXPECT_EQ(dialog->getCancelButton() != nullptr, c.cancel);
        engine::ui::Button* done = dialog->getDoneButton();
        ASSERT_NE(done, nullptr);
        const engine::Size size = done->getContentSize();
        // The tap closes the dialog and takes it off the panel. The extra reference keeps the
        // dialog and its button alive while the touch is still being handled.
        dialog->retain();
        // The button's centre in its own coordinates, turned into the world point that a touch
        // needs.
        lumicot::test::tap(done->convertToWorldSpace({size.width / 2, size.height / 2}));
        lumicot::test::stepFrames(2);
        dialog->release();
        EXPECT_EQ(panelDialog(), nullptr);
        EXPECT_EQ(!host_.opened.empty(), c.opensUrl);
        EXPECT_EQ(loginScenes > 0, c.loginScene);
    }
}

// What the manual check's toasts say and which icon they carry; an empty text for code 0 says
// nothing, and "取消" of the optional update closes its dialog without opening the address.
TEST_F(SettingSceneTest, ManualCheckToastsAndTheOptionalUpdatesCancel)
{
    // The failure codes show the status text, the last argument of setUpdateInfo(), even when an
    // update text is present, as the row for -1 shows. Code 0 shows the update text.
    struct Case {
        int code;
        const char* text;
        const char* toast;
        const char* icon;
    } cases[] = {
        {-2, "", "连接失败，请检查网络状态后重试。", "userinterface/toast_icon_attention.png"},
        {-1, "有新版本", "连接失败，请检查网络状态后重试。", "userinterface/toast_icon_attention.png"},
        {0, "当前已是最新版本", "当前已是最新版本", "userinterface/toast_icon_done.png"},
        {0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.text);
        Toast::dismiss();
        panel->checkButtonClicked();
        SystemInfo::getInstance()->setUpdateInfo(c.code, c.text, "http://update", "连接失败，请检查网络状态后重试。");
        post(EVENT_GET_UPDATE_INFO);
        EXPECT_EQ(toastText(), c.toast);
        const std::string icon = toastIcon(); // the cache keys pictures by their full path
        // Only the end of the key is compared, because the front depends on where the sources lie.
        // Both sizes are unsigned, so a key shorter than the expected name is compared whole: the
        // subtraction would wrap and substr() would throw.
        EXPECT_EQ(icon.size() >= std::strlen(c.icon) ? icon.substr(icon.size() - std::strlen(c.icon)) : icon, c.icon);
        EXPECT_EQ(panelDialog(), nullptr);
    }

    // Code 3 is the one that offers a cancel button. Both buttons close the dialog, so the
    // untouched list of opened addresses is what tells them apart.
    Toast::dismiss();
    panel->checkButtonClicked();
    SystemInfo::getInstance()->setUpdateInfo(3, "有新版本", "http://update", "");
    post(EVENT_GET_UPDATE_INFO);
    DialogLayer* dialog = panelDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getCancelButton(), nullptr);
    const engine::Size size = dialog->getCancelButton()->getContentSize();
    lumicot::test::tap(dialog->getCancelButton()->convertToWorldSpace({size.width / 2, size.height / 2}));
    lumicot::test::stepFrames(2);
    EXPECT_EQ(panelDialog(), nullptr);
    EXPECT_TRUE(host_.opened.empty());
    EXPECT_EQ(loginScenes, 0);
    // The panel's dialog is its own: the automatic check's flag stays as it was.
    EXPECT_FALSE(SystemInfo::getInstance()->isDialogShowing());
}

TEST_F(SettingSceneTest, VersionCheckWithoutNetworkOrWhileNotWaiting)
{
    // Without a network the panel refuses before it asks the host. The count stays at 0 and no
    // wait begins, which would otherwise have no answer to end it.
    host_.network = false;
    panel->checkButtonClicked();
    EXPECT_EQ(toastText(), "当前网络不可用");
    EXPECT_EQ(host_.updateChecks, 0);
    EXPECT_FALSE(panel->isWaitingForUpdate());

    // An automatic check's answer is not the panel's.
    Toast::dismiss();
    // Code 1 would bring up a dialog if the panel were waiting, as ManualVersionCheck shows, so
    // the missing dialog comes from the waiting flag alone.
    SystemInfo::getInstance()->setUpdateInfo(1, "有新版本", "http://update", "");
    post(EVENT_GET_UPDATE_INFO);
    EXPECT_EQ(panelDialog(), nullptr);
    EXPECT_EQ(toastText(), "");
}

TEST_F(SettingSceneTest, SoundSwitch)
{
    AudioEngine* audio = AudioEngine::getInstance();
    // Sets a known start, because the audio engine is shared and could hold another state from an
    // earlier test.
    audio->setEnabled(true);
    panel->audioButtonClicked();
    EXPECT_FALSE(audio->isEnabled());
    // The default is the opposite of the expected value, here and after the second click, so a key
    // that was never written fails the check.
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey(AUDIO_ENABLED_CONFIG, true));
    EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey("userinterface/setting/setting_off_a.png"), nullptr);
    panel->audioButtonClicked();
    EXPECT_TRUE(audio->isEnabled());
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey(AUDIO_ENABLED_CONFIG, false));
}

// The switch stops the music when it goes off, and the buttons' clicks go silent at once; on
// again, they sound again. The buttons are the game's own, as the layout reader makes them in play.
TEST_F(SettingSceneTest, SoundSwitchSilencesTheMusicAndTheClicksAtOnce)
{
    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    // The player takes ownership of the backend, so this plain pointer is valid only until
    // setBackend(nullptr) at the end of the test.
    engine::RecordingAudioBackend* recorder = backend.get();
    engine::AudioPlayer::getInstance()->setBackend(std::move(backend));
    // Must come before create(), because the layout reader picks the button class while it builds
    // the panel. The factory is set back right after, so layouts read later get the reader's
    // default buttons.
    PushButton::installAsLayoutButton();
    AudioEngine::getInstance()->setEnabled(true);
    SettingScene* played = SettingScene::create();
    engine::ui::LayoutReader::setButtonFactory(nullptr);
    ASSERT_NE(played, nullptr);
    // Placed above the fixture's own panel, whose buttons lie at the same points, so that the taps
    // land on this one.
    scene->addChild(played, 10);
    lumicot::test::stepFrames(1);
    // Goes through a real touch, because the click sound belongs to the button and not to the
    // panel's handlers. The ASSERT returns from this lambda only, not from the test.
    const auto tapButton = [&](int tag) {
        engine::ui::Button* button = played->getButton(tag);
        ASSERT_NE(button, nullptr);
        const engine::Size size = button->getContentSize();
        lumicot::test::tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
        lumicot::test::stepFrames(1);
    };
    // Both counters run over the whole recording and never go back, so the checks compare values
    // taken before and after a step.
    const auto clicks = [&] { return recorder->countEffectsPlayed(kSoundButtonClick); };
    const auto musicStops = [&] {
        size_t stops = 0;
        for (const auto& record : recorder->records()) stops += record.call == engine::RecordingAudioBackend::Call::StopMusic;
        return stops;
    };

    tapButton(SettingScene::kVersionTag);
    EXPECT_EQ(clicks(), 1u) << "a button clicks while the sound is on";
    const size_t stopsBefore = musicStops();
    tapButton(SettingScene::kSoundTag); // off: its own click still sounds, being tapped while on
    EXPECT_FALSE(AudioEngine::getInstance()->isEnabled());
    EXPECT_GT(musicStops(), stopsBefore);
    // Taken after the switching tap, so that tap's own click is already counted and cannot be
    // mistaken for a later one.
    const size_t afterOff = clicks();
    // Feedback opens the form and the next tap closes it, so three buttons on two panels are tried
    // and the main panel with the sound button is back for the tap after them.
    tapButton(SettingScene::kVersionTag);
    tapButton(SettingScene::kFeedbackTag);
    tapButton(SettingScene::kCloseFormTag);
    EXPECT_EQ(clicks(), afterOff) << "silent at once";
    tapButton(SettingScene::kSoundTag); // on again
    EXPECT_TRUE(AudioEngine::getInstance()->isEnabled());
    // Read again after switching on, so the check does not depend on whether that tap made a sound
    // itself.
    const size_t afterOn = clicks();
    tapButton(SettingScene::kVersionTag);
    EXPECT_EQ(clicks(), afterOn + 1) << "audible again";
    // The panel leaves before the recorder is destroyed, so nothing in it plays into a backend
    // that is gone.
    played->removeFromParent();
    engine::AudioPlayer::getInstance()->setBackend(nullptr);
}

TEST_F(SettingSceneTest, KeyboardMovesTheBox)
{
    engine::ui::Widget* box = panel->getFeedbackBox();
    // The y at which the box touches the top of the visible area, its position being measured at
    // the lower edge. With a visible height of 640 and a box of 400 this is 240: the box goes to
    // 290 while the keyboard shows and to 154 after it hides.
    const float top = engine::Director::getInstance()->getVisibleSize().height - box->getContentSize().height;
    post(KEYBOARD_WILL_SHOW);
    EXPECT_FLOAT_EQ(box->getPositionY(), top + 50);
    // The close button is hidden for as long as the keyboard is up and returns with
    // KEYBOARD_WILL_HIDE.
    EXPECT_FALSE(panel->getButton(SettingScene::kCloseFormTag)->isVisible());
    post(KEYBOARD_WILL_HIDE);
    EXPECT_FLOAT_EQ(box->getPositionY(), top - 86);
    EXPECT_TRUE(panel->getButton(SettingScene::kCloseFormTag)->isVisible());
}

TEST_F(SettingSceneTest, LeavingHidesTheTextViewAndReleasesPictures)
{
    // Opens the form first, so the text view is visible and hiding it can be seen.
    panel->feedBackButtonClicked();
    EXPECT_TRUE(host_.view.visible);
    const std::string title = "userinterface/setting/setting_title.png";
    // Shows that the picture was loaded, without which finding it gone later would prove nothing.
    EXPECT_TRUE(engine::TextureCache::getInstance().getTextureForKey(title) != nullptr);
    bool closed = false;
    panel->setCloseCallBack([&] { closed = true; });
    panel->backButtonClicked();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(host_.view.visible);
    // No frame is stepped in between, so the picture must be released during the click itself.
    EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey(title), nullptr);
}

TEST_F(SettingSceneTest, LogoutRunsTheLoginScene)
{
    // Logging out from the open form is the harder case: the host's text view has to be hidden
    // although the form was not closed first.
    panel->feedBackButtonClicked();
    panel->logoutButtonClicked();
    EXPECT_FALSE(host_.view.visible);
    EXPECT_EQ(loginScenes, 1);
}

// Finds the developer panel among the direct children of the given panel. The result still belongs
// to that panel, so it must not be used after the panel is removed.
EnvironmentScene* developerPanel(SettingScene* panel)
{
    for (engine::Node* child : panel->getChildren())
        if (auto* developer = dynamic_cast<EnvironmentScene*>(child)) return developer;
    return nullptr;
}

TEST_F(SettingSceneTest, DeveloperPanelOpensOnlyAtTheUnlockCount)
{
    // The count must match exactly: one tap more than the unlock count keeps the developer panel
    // shut, just as one tap less does. Each count gets a new panel, so taps from the row before do
    // not add up.
    for (int taps : {SettingScene::kUnlockTaps - 1, SettingScene::kUnlockTaps + 1, SettingScene::kUnlockTaps}) {
        SCOPED_TRACE(taps);
        SettingScene* fresh = SettingScene::create();
        ASSERT_NE(fresh, nullptr);
        scene->addChild(fresh);
        for (int i = 0; i < taps; ++i) fresh->checkNumberButtonClicked();
        fresh->environmentButtonClicked();
        EnvironmentScene* developer = developerPanel(fresh);
        EXPECT_EQ(developer != nullptr, taps == SettingScene::kUnlockTaps);
        if (developer) {
            EXPECT_EQ(developer->getLocalZOrder(), SettingScene::kDeveloperZOrder);
        }
        fresh->removeFromParent();
    }
}

TEST_F(SettingSceneTest, DeveloperSwitchesFlipTheirKeys)
{
    EnvironmentScene* developer = EnvironmentScene::create();
    ASSERT_NE(developer, nullptr);
    scene->addChild(developer);
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    // Pairs each stored key with the handler that flips it, so a handler wired to another switch's
    // key fails on its own row.
    struct Case {
        const char* key;
        void (EnvironmentScene::*click)();
    } cases[] = {{kAnnounchrement, &EnvironmentScene::announcement_clicked},
                 {kFohrceupdrated, &EnvironmentScene::forceUpdate_clicked},
                 {kNexoService, &EnvironmentScene::nexo_clicked}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // In the fresh store the key has no value yet, so this also shows that an unset switch
        // counts as on.
        EXPECT_TRUE(EnvironmentScene::getEnv(c.key));
        (developer->*c.click)();
        EXPECT_FALSE(settings->getBoolForKey(c.key, true));
        EXPECT_FALSE(EnvironmentScene::getEnv(c.key));
        (developer->*c.click)();
        EXPECT_TRUE(settings->getBoolForKey(c.key, false));
    }
    settings->setBoolForKey("someOtherKey", false);
    // For a key outside the three switches the stored value is ignored: it was just set to false
    // and getEnv() still answers true.
    EXPECT_TRUE(EnvironmentScene::getEnv("someOtherKey"));
    // The build code, centred across its child.
    engine::Node* area = developer->getChildren().empty() ? nullptr
                         : static_cast<engine::ui::Widget*>(developer->getChildren().front())->seekWidgetByTag(EnvironmentScene::kBuildCodeTag);
    ASSERT_NE(area, nullptr);
    engine::Label* code = nullptr;
    for (engine::Node* child : area->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) code = label;
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->getString(), "V1_IPH_LC_1.0.0_2_91ZS_A");
    EXPECT_FLOAT_EQ(code->getFontSize(), 20);
    EXPECT_EQ(code->getTextColor(), (engine::Color4B{159, 89, 28, 255}));
    // The label is as wide as its area, aligned to the centre and placed at half the width.
    // Together these centre the text, whatever its length.
    EXPECT_FLOAT_EQ(code->getDimensions().width, area->getContentSize().width);
    EXPECT_EQ(code->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_FLOAT_EQ(code->getPositionX(), area->getContentSize().width / 2);
    developer->close_button_clicked();
    EXPECT_EQ(developer->getParent(), nullptr);
}

} // namespace

namespace {

// The rectangle handed to the host at creation, over visible widths and two view scales.
class SettingTextViewFrameTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The driver hint has to be set before the video subsystem starts, because SDL reads it
        // then. The offscreen driver lets a window be made on a machine without a display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        files = engine::FileUtils::getInstance();
        savedPaths = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        host::setServices(&host_);
    }
    void TearDown() override
    {
        // The order matters: the view is uninstalled and released objects are cleared while SDL
        // video still runs, since a window must not outlive its subsystem.
        engine::GLView::install(nullptr);
        engine::AutoreleasePool::getInstance().clear();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        host::setServices(nullptr);
        files->setSearchPaths(savedPaths);
        EngineTest::TearDown();
    }
    // Makes a view of the given size, builds a panel on it and returns the frame that the panel
    // gave the host. An empty result means that the view could not be made.
    std::vector<int> rectFor(float width, float scale)
    {
        engine::RefPtr<engine::GLView> view = engine::GLView::createWithFrameSize("Lumicot", {width * scale, 640 * scale});
        // EXPECT is used because ASSERT needs a function that returns nothing. The next line does
        // the early return by hand.
        EXPECT_TRUE(view);
        if (!view) return {};
        // With a fixed height the scale follows from the height alone: 640 * scale pixels over 640
        // units. Changing the width therefore leaves it as it is.
        view->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::FIXED_HEIGHT);
        engine::GLView::install(view.get());
        engine::Director::getInstance()->setVisibleSize({width, 640});
        // The frame is worked out during creation, so the view and the visible size must be set
        // before this line.
        engine::RefPtr<SettingScene> panel = SettingScene::create();
        EXPECT_TRUE(panel);
        EXPECT_FLOAT_EQ(host_.view.createdScale, scale);
        // The local reference is dropped on return, so the view is uninstalled first to leave no
        // installed view behind.
        engine::GLView::install(nullptr);
        return host_.view.rect;
    }

    engine::FileUtils* files = nullptr;
    std::vector<std::string> savedPaths;
    SettingsHost host_;
};

TEST_F(SettingTextViewFrameTest, RectangleInWholeScreenPixels)
{
    for (float width : {960.0f, 1136.0f, 1280.0f}) {
        SCOPED_TRACE(width);
        const std::vector<int> single = rectFor(width, 1);
        const std::vector<int> twice = rectFor(width, 2);
        // rectFor() can return an empty vector, so the sizes are checked before any entry is read.
        ASSERT_EQ(single.size(), 4u);
        ASSERT_EQ(twice.size(), 4u);
        EXPECT_EQ(single[2], 600);
        EXPECT_EQ(single[3], 240);
        // Doubling the scale doubles position and size alike: a 600 x 240 frame becomes 1200 x 480
        // screen pixels.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(twice[i], 2 * single[i]) << i;
        // Inside the design screen, whatever the visible width.
        EXPECT_GE(single[0], 0);
        EXPECT_LE(single[0] + single[2], 1136);
        EXPECT_GE(single[1], 0);
        EXPECT_LE(single[1] + single[3], 640);
    }
}

} // namespace
