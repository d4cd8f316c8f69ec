// Buttons (events, looks, pressed zoom), texts and text fields (placeholder, masking, keyboard).
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/TextView.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using namespace engine::ui;
using namespace lumicot::test;
using Strings = std::vector<std::string>;

// Drives buttons, texts and text inputs the way a user would and checks what comes out: event
// lists, stored strings and rendered pixels. Each test adds its widgets to the fixture's scene,
// sends touches or text, and renders again before looking at colours. Keyboard focus is shared
// state: one input at a time is attached, so tapping a second field detaches the first. The
// expected lists fix the order of events as well as their content.
class ButtonTextTest : public PixelUiTest {
protected:
    Button* addButton()
    {
        Button* b = Button::create("button_normal.png", "button_pressed.png", "button_disabled.png");
        // TouchLog puts this tag before each entry, as in "3:began", so the expected lists depend
        // on it.
        b->setTag(3);
        b->setPosition(200, 200); // 40 × 20 around its centre: 180..220 × 190..210
        scene->addChild(b);
        return b;
    }
};

TEST_F(ButtonTextTest, EventsInOrderAndReleaseOutsideCancels)
{
    Button* b = addButton();
    EXPECT_EQ(b->getContentSize(), engine::Size(40, 20));
    TouchLog log;
    log.listen(b);
    int clicks = 0;
    // The listener writes into the same list as the touch log, which is how the test proves that
    // the click comes after "ended".
    b->addClickEventListener([&](engine::Ref*) {
        log.events.push_back("click");
        ++clicks;
    });
    tap({200, 200});
    // Two steps give two "moved" entries. The finger lifts at (400, 400), outside the button, so
    // the touch ends in "cancelled" and adds no click.
    drag({200, 200}, {400, 400}, 2);
    EXPECT_EQ(log.events, (Strings{"3:began", "3:ended", "click", "3:began", "3:moved", "3:moved", "3:cancelled"}));
    EXPECT_EQ(clicks, 1);
    log.events.clear();
    b->setEnabled(false);
    tap({200, 200});
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ButtonTextTest, LooksFollowTheStateAndThePressedZoomGrowsTheButton)
{
    Button* b = addButton();
    b->setPressedActionEnabled(true);
    render();
    EXPECT_PIXEL(200, 200, kBlue);
    // 1.5 to the right of the normal edge at 220. Only a zoomed button reaches this point: 20 ×
    // 1.1 = 22, so its edge lies at 222.
    EXPECT_PIXEL(221.5f, 200, kBlack);
    touchBegin({200, 200});
    render();
    EXPECT_PIXEL(200, 200, kGreen);     // the pressed picture
    EXPECT_PIXEL(221.5f, 200, kGreen);  // 10 % larger: 178..222
    EXPECT_FLOAT_EQ(b->getDrawnZoom(), 1.1f);
    touchEnd({200, 200});
    render();
    EXPECT_PIXEL(221.5f, 200, kBlack);
    b->setEnabled(false);
    render();
    EXPECT_PIXEL(200, 200, kGrey);
}

TEST_F(ButtonTextTest, TitleAndTextsDrawTheirGlyphs)
{
    Button* b = addButton();
    b->setScale9Enabled(true);
    // Around (200, 200) this covers 100..300 × 170..230, the rectangle searched for white title
    // pixels below.
    b->setContentSize({200, 60});
    b->setTitleText("OK");
    b->setTitleFontSize(40);
    b->setTitleColor({255, 255, 255});
    EXPECT_EQ(b->getTitleText(), "OK");
    Text* text = Text::create("确定退出", "", 28);
    text->setTextColor({255, 0, 0, 255});
    text->setPosition(600, 300);
    scene->addChild(text);
    // Characters are counted, not bytes: these four take twelve bytes in UTF-8.
    EXPECT_EQ(text->getStringLength(), 4u);
    EXPECT_GT(text->getContentSize().width, 4 * 20.f);
    render();
    // Counting pixels near a colour avoids depending on the exact shape or place of a glyph.
    int white = harness.countPixelsNear(engine::Rect(100, 170, 200, 60), kWhite, 60);
    int red = harness.countPixelsNear(text->getBoundingBox(), kRed, 60);
    EXPECT_GT(white, 30);
    EXPECT_GT(red, 30);
    // Wrapping in a text area makes the block taller.
    float oneLine = text->getContentSize().height;
    // The four characters were just shown to need more than 80 in one line, so a width of 60
    // forces a break. The height of 0 does not hold the block back from growing.
    text->setTextAreaSize({60, 0});
    EXPECT_GT(text->getContentSize().height, oneLine * 1.5f);
}

TEST_F(ButtonTextTest, TextFieldPlaceholderPasswordLengthAndKeyboardNotices)
{
    Strings notices;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    for (const char* name : {kKeyboardWillShow, kKeyboardDidShow, kKeyboardWillHide, kKeyboardDidHide})
        dispatcher->addCustomEventListener(name, [&notices](engine::EventCustom* e) {
            notices.push_back(e->getEventName());
            EXPECT_NE(e->getUserData(), nullptr);
        });

    TextField* account = TextField::create("请输入Mivo号码", "", 20);
    // The two fields are 30 high and stand 100 apart, so a tap can reach only one of them.
    account->setPosition(300, 300);
    account->setContentSize({200, 30});
    account->setMaxLengthEnabled(true);
    account->setMaxLength(5);
    scene->addChild(account);
    TextField* password = TextField::create("请输入Mivo密码", "", 20);
    password->setPasswordEnabled(true);
    password->setPosition(300, 200);
    password->setContentSize({200, 30});
    scene->addChild(password);
    EXPECT_EQ(account->getDisplayedText(), "请输入Mivo号码");

    tap({300, 300});
    EXPECT_TRUE(account->isAttached());
    EXPECT_EQ(TextField::getAttached(), account);
    account->insertText("12");
    // The limit cuts an insertion instead of refusing it: after "12" there is room for three more,
    // so "345" goes in and "6" is lost.
    account->insertText("3456");
    EXPECT_EQ(account->getString(), "12345"); // five characters at most
    account->deleteBackward();
    EXPECT_EQ(account->getDisplayedText(), "1234");

    // Moving the focus first hides the keyboard for the old field and then shows it for the new
    // one. With the final detach this makes the eight notices expected below.
    tap({300, 200}); // the other field takes the keyboard
    EXPECT_FALSE(account->isAttached());
    password->insertText("密码ab");
    EXPECT_EQ(password->getString(), "密码ab");
    // One bullet stands for one character, not one byte: the string has four characters in eight
    // bytes. getString() still returns the plain text.
    EXPECT_EQ(password->getDisplayedText(), "••••");
    password->detachWithIME();
    EXPECT_EQ(notices, (Strings{"KEYBOARD_WILL_SHOW", "KEYBOARD_DID_SHOW", "KEYBOARD_WILL_HIDE", "KEYBOARD_DID_HIDE",
                                "KEYBOARD_WILL_SHOW", "KEYBOARD_DID_SHOW", "KEYBOARD_WILL_HIDE", "KEYBOARD_DID_HIDE"}));
    password->insertText("x"); // detached: ignored
    EXPECT_EQ(password->getString(), "密码ab");
    // An empty password field shows its placeholder in plain text; masking applies to entered text
    // only.
    password->setString("");
    EXPECT_EQ(password->getDisplayedText(), "请输入Mivo密码");
}

TEST_F(ButtonTextTest, TextViewTakesLineBreaksWrapsAndDrawsItsBackground)
{
    TextView* view = TextView::create();
    // The view is flipped into y-up space: 640 − 40 − 100 = 500 for the bottom edge.
    view->setFrameInPixels(100, 40, 200, 100); // window pixels, y down: design (100, 500)..(300, 600)
    EXPECT_EQ(view->getPosition(), engine::Vec2(100, 500));
    EXPECT_EQ(view->getContentSize(), engine::Size(200, 100));
    view->setPlaceHolder("感谢使用Lumicot。请反馈使用中的意见和问题，谢谢。（10-1000个字符）");
    view->setPlaceHolderColor({208, 173, 104, 255});
    view->setBackgroundColor({0, 0, 255, 255});
    view->setFontSize(16);
    scene->addChild(view);
    EXPECT_GT(view->getVirtualRenderer()->getStringNumLines(), 1); // the long placeholder wraps

    tap({150, 550});
    EXPECT_TRUE(view->isAttached());
    view->insertText("第一行");
    // Return adds "\n" to the text here, where a further insertion continues on the new line.
    view->returnPressed();
    view->insertText("second");
    EXPECT_EQ(view->getString(), "第一行\nsecond");
    EXPECT_TRUE(view->isAttached()); // a line break does not end editing
    render();
    EXPECT_PIXEL(295, 505, kBlue);   // background, away from the text
    // Disabling takes the keyboard away at once, and the tap that follows cannot bring it back.
    view->setEnabled(false);
    EXPECT_FALSE(view->isAttached());
    tap({150, 550});
    EXPECT_FALSE(view->isAttached());
    view->setVisible(false);
    render();
    EXPECT_PIXEL(295, 505, kBlack);
}

} // namespace
