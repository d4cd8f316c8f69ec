// Version and announcement checks.
#include "game/account/SystemInfo.h"

#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "game/account/KessaUploadSessionCpp.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/SceneManager.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserAccount.h"

#include <chrono>
#include <cmath>
#include <memory>

// Keeps the host's latest version and announcement answers and turns them into dialogs. A request
// sets a waiting flag, the answer is stored through the setters, and the matching event then leads
// to a dialog built on the main thread. Dialogs from here pass through presentDialog, which shows
// one at a time and queues the rest until dialogLeft. Stored times limit the optional update offer
// and the announcement to about one a day. Delayed callbacks look the instance up through slot()
// and stop when it has been destroyed.
struct SystemInfoDeleter {
    void operator()(SystemInfo* info) const { delete info; }
};

namespace {

// The holder is separate from getInstance so that callbacks can test for an instance without
// creating one.
std::unique_ptr<SystemInfo, SystemInfoDeleter>& slot()
{
    static std::unique_ptr<SystemInfo, SystemInfoDeleter> instance;
    return instance;
}

// Length of the UTF-8 sequence starting at `text[i]`, or 0 when it is not a valid one.
size_t sequenceLength(const std::string& text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    uint32_t code;
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and leads above F4 only values past 10FFFF, so
    // neither is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; code = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; code = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; code = lead & 0x07; }
    else return 0;
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 82 and ends as 20AC
        // (all hex).
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not characters.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))) return 0;
    if (code >= 0xD800 && code <= 0xDFFF) return 0;
    return length;
}

} // namespace

// The limit counts characters, not bytes, and dropped bytes do not count: "a", the byte FF, "b"
// with a limit of 2 gives "ab".
std::string cleanHostText(const std::string& text, size_t maxCharacters)
{
    std::string clean;
    size_t characters = 0;
    for (size_t i = 0; i < text.size() && characters < maxCharacters;) {
        const size_t length = sequenceLength(text, i);
        if (length == 0) {
            // Skips a single byte, so a valid character right after a broken lead byte is still
            // found.
            ++i;
            continue;
        }
        clean.append(text, i, length);
        i += length;
        ++characters;
    }
    return clean;
}

SystemInfo* SystemInfo::getInstance()
{
    if (!slot()) slot().reset(new SystemInfo());
    return slot().get();
}

void SystemInfo::destroyInstance()
{
    slot().reset();
}

SystemInfo::SystemInfo()
    : clock_([] {
          using namespace std::chrono;
          return duration<double>(system_clock::now().time_since_epoch()).count();
      })
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto* update = engine::EventListenerCustom::create(EVENT_GET_UPDATE_INFO,
                                                       [](engine::EventCustom*) { getInstance()->getUpdateInfoCallback(); });
    auto* notice = engine::EventListenerCustom::create(EVENT_GET_NOTICE_INFO,
                                                       [](engine::EventCustom*) { getInstance()->getNoticeInfoCallback(); });
    // The references are kept because the destructor needs these same listeners to unregister
    // them.
    updateListener_ = update;
    noticeListener_ = notice;
    dispatcher->addEventListenerWithFixedPriority(update, 1);
    dispatcher->addEventListenerWithFixedPriority(notice, 1);
}

SystemInfo::~SystemInfo()
{
    if (auto* dispatcher = engine::Director::getInstance()->getEventDispatcher()) {
        dispatcher->removeEventListener(updateListener_.get());
        dispatcher->removeEventListener(noticeListener_.get());
    }
}

void SystemInfo::setUpdateInfo(int code, const std::string& text, const std::string& url, const std::string& status)
{
    updateCode_ = code;
    updateText_ = cleanHostText(text, kMaxTextCharacters);
    updateUrl_ = cleanHostText(url, kMaxTextCharacters);
    statusText_ = cleanHostText(status, kMaxTextCharacters);
}

void SystemInfo::setNoticeInfo(bool flag, const std::string& text)
{
    noticeFlag_ = flag;
    noticeText_ = cleanHostText(text, kMaxTextCharacters);
}

void SystemInfo::updateAppVersionInfo()
{
    // Set before the request goes out, so that even an answer arriving during the call is
    // accepted.
    waiting_ = true;
    KessaUploadSessionCpp::getInstance()->updateAppVersionInfo();
    if (shouldShowAnnouce()) KessaUploadSessionCpp::getInstance()->updateAnnouceInfo();
}

bool SystemInfo::isDue(const char* key) const
{
    const double stored = engine::UserDefault::getInstance()->getDoubleForKey(key, 0);
    const double current = now();
    // A stored time that is no time, or one ahead of the clock (set back meanwhile), would hide
    // the dialog for as long as it stays ahead: it counts as never shown.
    if (!std::isfinite(stored) || stored < 0 || stored > current) return true;
    // The fraction of the stored time is cut off and the comparison is strict: a time stored at
    // 1000.9 becomes due only once the clock passes 87400.
    return std::trunc(stored) + kOncePerSeconds < current;
}

bool SystemInfo::shouldShowAnnouce() const
{
    return isDue(SYSTEM_INFO_ANN_KEY);
}

bool SystemInfo::shouldAppUpdate() const
{
    return isDue(SYSTEM_INFO_APP_UPDATE_KEY);
}

void SystemInfo::updateAnnouceTime()
{
    engine::UserDefault::getInstance()->setDoubleForKey(SYSTEM_INFO_ANN_KEY, now());
}

void SystemInfo::updateAppVersionTime()
{
    engine::UserDefault::getInstance()->setDoubleForKey(SYSTEM_INFO_APP_UPDATE_KEY, now());
}

void SystemInfo::getUpdateInfoCallback()
{
    // Update events that no updateAppVersionInfo call is waiting for are ignored, and one call
    // accepts one answer.
    if (!waiting_) return;
    waiting_ = false;
    checkVersionInfo();
}

void SystemInfo::showUpdateDialog(bool withCancel, const std::function<void()>& onDone)
{
    DialogLayer* dialog = DialogLayer::createDialog(withCancel, true);
    if (!dialog) return;
    // Set even if presentDialog only queues the dialog, so that checkVersionInfo does not build a
    // second update dialog meanwhile.
    dialogShowing_ = true;
    dialog->setContentText(updateText_);
    dialog->setDoneButtonText("确定");
    if (withCancel) dialog->setCancelButtonText("取消");
    // However the dialog goes (its buttons, or another dialog taking its place), the flag goes.
    dialog->setLeaveCallback([] {
        if (!slot()) return;
        slot()->dialogShowing_ = false;
        slot()->dialogLeft();
    });
    dialog->operateButtonListener([dialog, onDone] {
        // The flag is cleared before onDone runs, because onDone may change the scene or open the
        // update.
        if (slot()) slot()->dialogShowing_ = false;
        if (onDone) onDone();
        dialog->dismiss();
    });
    dialog->closeButtonListener([dialog] {
        if (slot()) slot()->dialogShowing_ = false;
        dialog->dismiss();
    });
    presentDialog(dialog);
}

// If the update offer is up when the announcement arrives, the announcement goes into the queue,
// whose reference keeps it alive. When the offer leaves, dialogLeft takes the announcement out and
// passes it back here.
void SystemInfo::presentDialog(DialogLayer* dialog)
{
    if (ownDialogUp_) {
        waitingDialogs_.emplace_back(dialog);
        return;
    }
    ownDialogUp_ = true;
    dialog->show();
}

void SystemInfo::dialogLeft()
{
    ownDialogUp_ = false;
    if (waitingDialogs_.empty()) return;
    // Shown on the next pass of the main loop: the one leaving is still being taken down.
    engine::runOnMainThread([] {
        // Checked again because another dialog may have gone up before this pass; its own leaving
        // then calls dialogLeft and moves the queue on.
        if (!slot() || slot()->ownDialogUp_ || slot()->waitingDialogs_.empty()) return;
        // This reference keeps the dialog alive once pop_front has dropped the queue's own.
        engine::RefPtr<DialogLayer> next = slot()->waitingDialogs_.front();
        slot()->waitingDialogs_.pop_front();
        slot()->presentDialog(next.get());
    });
}

void SystemInfo::checkVersionInfo()
{
    engine::runOnMainThread([] {
        if (!slot()) return;
        SystemInfo* info = slot().get();
        // Copied, since the button may be pressed after a later answer has replaced updateUrl_.
        const std::string url = info->updateUrl_;
        switch (info->updateCode_) {
        // Codes 1 and 2 offer no cancel button and lead to the login scene, and 2 also opens the
        // update address. Neither is held to the daily limit.
        case 1:
            if (!info->dialogShowing_)
                info->showUpdateDialog(false, [] { SceneManager::getInstance()->runLoginScene(); });
            break;
        case 2:
            if (!info->dialogShowing_)
                info->showUpdateDialog(false, [url] {
                    SceneManager::getInstance()->runLoginScene();
                    UserAccount::getInstance()->updateApp(url);
                });
            break;
        // Only this optional offer can be cancelled and is limited by time. The time is stored
        // when the offer is made, not when it is answered, so cancelling also puts it off for a
        // day.
        case 3:
            if (info->shouldAppUpdate() && !info->dialogShowing_) {
                info->showUpdateDialog(true, [url] { UserAccount::getInstance()->updateApp(url); });
                info->updateAppVersionTime();
            }
            break;
        default: break;
        }
    });
}

void SystemInfo::getNoticeInfoCallback()
{
    // The due time is tested again here, so a notice event that comes after an announcement was
    // recorded shows nothing.
    if (!noticeFlag_ || !shouldShowAnnouce()) return;
    engine::runOnMainThread([] {
        if (!slot()) return;
        SystemInfo* info = slot().get();
        DialogLayer* dialog = DialogLayer::createDialog(false, true);
        // Returning here leaves the stored time untouched, so the announcement stays due.
        if (!dialog) return;
        dialog->setContentText(info->noticeText_);
        dialog->setDoneButtonText("确定");
        dialog->operateButtonListener([dialog] { dialog->dismiss(); });
        dialog->setLeaveCallback([] {
            if (slot()) slot()->dialogLeft();
        });
        info->presentDialog(dialog);
        info->updateAnnouceTime();
    });
}
