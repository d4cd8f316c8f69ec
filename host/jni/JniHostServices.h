// HostServices on the Java host: every operation calls its method of the host classes in
// package com.vantory.Lumicot (instance methods on the object of the class's static
// getInstance, static methods directly).
#pragma once

#include "host/HostServices.h"

#include <jni.h>

namespace host::jni {

// The Java classes the core calls, as JNI names.
inline constexpr const char* kNexoManager = "com/vantory/Lumicot/NexoManager";
inline constexpr const char* kKessaFastLogin = "com/vantory/Lumicot/KessaFastLogin";
inline constexpr const char* kKessaUploadSession = "com/vantory/Lumicot/KessaUploadSession";
inline constexpr const char* kJavaUtils = "com/vantory/Lumicot/utils/JavaUtils";
inline constexpr const char* kDeviceUtils = "com/vantory/Lumicot/utils/DeviceUtils";
inline constexpr const char* kTextViewHelper = "com/vantory/Lumicot/widget/TextViewHelper";
// The application's main activity: its static removeImgView() takes the start-up picture away.
inline constexpr const char* kMainActivity = "com/vantory/Lumicot/Lumicot";

// Finds and keeps a global reference to every host class. Called from JNI_OnLoad, on the Java
// thread that loads the library, whose class loader knows the application's classes (a thread
// attached later would only see the system's). A class that is missing is logged and its
// calls do nothing.
void resolveHostClasses(JNIEnv* env);
void releaseHostClasses(JNIEnv* env);

class JniTextViewHelper : public TextViewHelper {
public:
    void createTextView(float scale) override;
    void setRect(int x, int y, int width, int height) override;
    void setText(const std::string& text) override;
    std::string getText() override;
    void setPlacehold(const std::string& text) override;
    std::string getPlacehold() override;
    void setTextColor(int r, int g, int b, int a) override;
    void setBackgroundColor(int r, int g, int b, int a) override;
    void setPlaceholdColor(int r, int g, int b, int a) override;
    void setFontSize(float size) override;
    void setVisible(bool visible) override;
    void setEnable(bool enabled) override;
};

class JniHostServices : public HostServices {
public:
    void sendData(const std::vector<uint8_t>& frame, const std::string& commandName, int command) override;

    bool login() override;
    void loginWithAccount(const std::string& account, const std::string& password) override;
    void logout() override;
    void refreshVerifyCode() override;
    void commitVerifyCode(const std::string& code) override;
    void fastLogin() override;

    void publishMood(const std::string& text, const std::string& picturePath, int width, int height,
                     bool flag) override;
    void uploadUPS(const std::string& picturePath) override;
    void sendFeedback(const std::string& title, const std::string& text) override;
    void checkUpdateInfo() override;
    void checkAnnouceInfo() override;

    // The Java method returns nothing; true when it was called without an exception.
    bool removeDir(const std::string& path) override;
    std::vector<std::string> getAssetsResourceDir() override;
    void openUrl(const std::string& url) override;
    bool isNetworkAvailable() override;
    bool openKessa() override;
    int getAppVersionCode() override;
    void removeImgView() override;

    TextViewHelper& textView() override { return textView_; }

private:
    JniTextViewHelper textView_;
};

} // namespace host::jni
