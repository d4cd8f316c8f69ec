// The host's answers about a newer application version and an announcement, and the automatic
// checks at launch and return to the foreground that show their dialogs.
#pragma once

#include "engine/base/RefPtr.h"

#include <deque>
#include <functional>
#include <string>

namespace engine {
class EventListenerCustom;
}
class DialogLayer;

class SystemInfo {
public:
    // Host texts are cut to this many characters so a runaway text cannot push a dialog off
    // the screen.
    static constexpr size_t kMaxTextCharacters = 500;
    static constexpr double kOncePerSeconds = 86400;

    static SystemInfo* getInstance();
    static void destroyInstance();

    // Asks the host for the update information, and for the announcement when one is due.
    void updateAppVersionInfo();
    // On the main thread: the dialog the update code calls for (1, 2, or 3 at most once a day).
    void checkVersionInfo();
    bool shouldShowAnnouce() const;
    void updateAnnouceTime();
    bool shouldAppUpdate() const;
    void updateAppVersionTime();
    void getUpdateInfoCallback();
    void getNoticeInfoCallback();

    // Written by the dispatcher from the host's answers; texts cleaned of invalid UTF-8 and cut.
    void setUpdateInfo(int code, const std::string& text, const std::string& url, const std::string& status);
    void setNoticeInfo(bool flag, const std::string& text);

    int getUpdateCode() const { return updateCode_; }
    const std::string& getUpdateText() const { return updateText_; }
    const std::string& getUpdateUrl() const { return updateUrl_; }
    const std::string& getStatusText() const { return statusText_; }
    bool getNoticeFlag() const { return noticeFlag_; }
    const std::string& getNoticeText() const { return noticeText_; }
    // Shared with the login screen: an update dialog is on screen.
    bool isDialogShowing() const { return dialogShowing_; }
    void setDialogShowing(bool showing) { dialogShowing_ = showing; }
    bool isWaiting() const { return waiting_; }

    // Seconds since the epoch; the system clock unless a test sets another.
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    double now() const { return clock_(); }

private:
    SystemInfo();
    ~SystemInfo();
    friend struct SystemInfoDeleter;

    bool isDue(const char* key) const;
    void showUpdateDialog(bool withCancel, const std::function<void()>& onDone);
    // The update offer and the announcement may come at one start: the second waits for the
    // first to leave, since a dialog shown over another would take its place unanswered.
    void presentDialog(DialogLayer* dialog);
    void dialogLeft();

    int updateCode_ = -1;
    std::string updateText_;
    std::string updateUrl_;
    std::string statusText_;
    bool noticeFlag_ = false;
    std::string noticeText_;
    bool dialogShowing_ = false;
    bool waiting_ = false;
    std::function<double()> clock_;
    engine::RefPtr<engine::EventListenerCustom> updateListener_;
    engine::RefPtr<engine::EventListenerCustom> noticeListener_;
    bool ownDialogUp_ = false;
    std::deque<engine::RefPtr<DialogLayer>> waitingDialogs_;
};

// Valid UTF-8 of at most `maxCharacters` characters: invalid bytes dropped, cut on a boundary.
std::string cleanHostText(const std::string& text, size_t maxCharacters);
