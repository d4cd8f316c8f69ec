// Shared pieces of the gift-box screens.
#include "game/scenes/PresentWidgets.h"

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/ResponseInfo.h"
#include "game/scenes/PresentLayout.h"

namespace PresentWidgets {

// The text goes in first, because the panel's size comes from the width the label has with the new
// text.
void showPoints(engine::ui::Text* label, engine::ui::Widget* panel, const std::string& text)
{
    if (!label) return;
    label->setString(text);
    if (panel) panel->setContentSize(PresentLayout::pointsPanelSize(label->getContentSize().width));
}

std::string pointsText()
{
    return std::to_string(CharacterManager::getInstance()->getPoints());
}

// The listener holds its owner as a plain pointer; a counted one would form a cycle with an owner
// that stores the listener. The owner therefore has to call forget before it dies.
engine::RefPtr<engine::EventListenerCustom> listen(const char* event, engine::Ref* owner,
                                                   std::function<void(int, int)> work)
{
    engine::RefPtr<engine::EventListenerCustom> listener =
        engine::EventListenerCustom::create(event, [work, owner](engine::EventCustom* custom) {
            const auto* info = static_cast<const ResponseInfo*>(custom->getUserData());
            // Both numbers are read during the dispatch, as the event's data need not outlive it.
            // An event without data counts as failed, with -1 and error code 0.
            const int result = info ? info->result : -1;
            const int error = info ? info->errorCode : 0;
            // From here a counted reference travels with the queued work, so the owner cannot be
            // destroyed before the work has run.
            engine::RefPtr<engine::Ref> keep(owner);
            engine::runOnMainThread([work, keep, result, error] { work(result, error); });
        });
    // A fixed-priority listener belongs to no node, so no node's removal takes it out; forget has
    // to.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener.get(), 1);
    return listener;
}

// Clears the caller's pointer as well, which makes a second call harmless.
void forget(engine::RefPtr<engine::EventListenerCustom>& listener)
{
    if (!listener) return;
    if (auto* dispatcher = engine::Director::getInstance()->getEventDispatcher())
        dispatcher->removeEventListener(listener.get());
    listener = nullptr;
}

void setBusy(IndicatorLayer* indicator, bool busy)
{
    if (!indicator) return;
    indicator->setVisible(busy);
    if (busy) indicator->startAnimating();
    else indicator->stopAnimating();
}

// The format pads to ten characters including the prefix: 0x1234 is logged as 0x00001234.
void trace(const char* function, const void* object)
{
    engine::log("\n%s[%#010lx]\n", function, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(object)));
}

// Accepts null, so a tag lookup can be passed straight in. The action is stored with the button,
// so whatever it captures must live as long as the button can be touched.
void onEnded(engine::ui::Widget* button, std::function<void()> action)
{
    if (!button) return;
    button->setTouchEnabled(true);
    if (auto* pushButton = dynamic_cast<engine::ui::Button*>(button)) pushButton->setPressedActionEnabled(true);
    button->addTouchEventListener([action](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::ENDED) action();
    });
}

} // namespace PresentWidgets
