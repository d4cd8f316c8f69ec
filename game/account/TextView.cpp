// Every operation forwards to the host's text-view helper; without a host nothing happens.
#include "game/account/TextView.h"

#include "engine/platform/GLView.h"
#include "host/HostServices.h"

#include <cmath>

namespace {

// Passes text input calls on to the view the host draws, keeping no state of its own. The helper
// is looked up on each call, so without host services setters do nothing and getters return an
// empty string. initLayer comes first, as it creates the host's view that the other calls act on.
host::TextViewHelper* helper()
{
    host::HostServices* services = host::services();
    return services ? &services->textView() : nullptr;
}

} // namespace

// The view is autoreleased, so a caller that wants to keep it must hold a reference, as
// SettingScene does with its RefPtr.
TextView* TextView::create()
{
    auto* view = new TextView();
    view->autorelease();
    return view;
}

void TextView::initLayer(const engine::Rect& rect)
{
    host::TextViewHelper* host = helper();
    if (!host) return;
    engine::GLView* glView = engine::GLView::getInstalled();
    // Without a GL view, or with a scale that is not positive, design points are taken as pixels
    // one to one.
    const float scale = glView && glView->getScaleY() > 0 ? glView->getScaleY() : 1.0f;
    host->createTextView(scale);
    // The vertical scale serves both axes. At 1.5, an x of 10.4 becomes 15.6 and rounds to 16.
    host->setRect(static_cast<int>(std::lround(rect.origin.x * scale)), static_cast<int>(std::lround(rect.origin.y * scale)),
                  static_cast<int>(std::lround(rect.size.width * scale)),
                  static_cast<int>(std::lround(rect.size.height * scale)));
}

void TextView::setText(const std::string& text)
{
    if (auto* host = helper()) host->setText(text);
}

std::string TextView::getText() const
{
    auto* host = helper();
    return host ? host->getText() : std::string();
}

void TextView::setPlacehold(const std::string& text)
{
    if (auto* host = helper()) host->setPlacehold(text);
}

std::string TextView::getPlacehold() const
{
    auto* host = helper();
    return host ? host->getPlacehold() : std::string();
}

// The size is passed on unscaled, unlike the rectangle; the host got the scale in createTextView.
void TextView::setFontSize(float size)
{
    if (auto* host = helper()) host->setFontSize(size);
}

void TextView::setTextColor(int r, int g, int b, int a)
{
    if (auto* host = helper()) host->setTextColor(r, g, b, a);
}

void TextView::setBackgroundColor(int r, int g, int b, int a)
{
    if (auto* host = helper()) host->setBackgroundColor(r, g, b, a);
}

void TextView::setPlaceholdColor(int r, int g, int b, int a)
{
    if (auto* host = helper()) host->setPlaceholdColor(r, g, b, a);
}

void TextView::setVisible(bool visible)
{
    if (auto* host = helper()) host->setVisible(visible);
}

void TextView::setEnable(bool enabled)
{
    if (auto* host = helper()) host->setEnable(enabled);
}
