// What both gift-box screens share: the points label with its panel, listeners, the log line.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerCustom.h"

#include <functional>
#include <string>

namespace engine::ui {
class Button;
class Text;
class Widget;
} // namespace engine::ui

class IndicatorLayer;

namespace PresentWidgets {

// The label shows `text`; the panel follows the label's width.
void showPoints(engine::ui::Text* label, engine::ui::Widget* panel, const std::string& text);
// The character manager's points in decimal.
std::string pointsText();

// Added with fixed priority 1; the listener hears the status words and copies them to the
// main thread, where `work` runs with (result, error code). `owner` is kept alive until then.
engine::RefPtr<engine::EventListenerCustom> listen(const char* event, engine::Ref* owner,
                                                   std::function<void(int, int)> work);
void forget(engine::RefPtr<engine::EventListenerCustom>& listener);

// The busy layer takes every touch while it is shown, so it is shown only while it spins.
void setBusy(IndicatorLayer* indicator, bool busy);

// The request and reply log line: the function and the object.
void trace(const char* function, const void* object);

// A button that acts when its touch ends, with the pressed zoom.
void onEnded(engine::ui::Widget* button, std::function<void()> action);

} // namespace PresentWidgets
