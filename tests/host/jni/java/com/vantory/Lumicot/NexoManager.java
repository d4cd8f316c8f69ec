// Stand-in for the host's network manager: records each call and calls the natives back.
package com.vantory.Lumicot;

import java.util.HashMap;

public class NexoManager {
    private static final NexoManager instance = new NexoManager();

    public static NexoManager getInstance() {
        return instance;
    }

    public void sendData(byte[] frame, String name, int command) {
        Recorder.frame(frame, name, command);
    }

    public boolean login() {
        Recorder.call("login");
        return true;
    }

    public void loginWithAccount(String account, String password) {
        Recorder.call("loginWithAccount " + account + " " + password.length());
    }

    public void logout() {
        Recorder.call("logout");
    }

    public void refreshVerifyCode() {
        Recorder.call("refreshVerifyCode");
    }

    public void commitVerifyCode(String code) {
        Recorder.call("commitVerifyCode " + code);
    }

    public static native void setNativeSocketCallback();
    public static native void setReceiveData(String name, byte[] data);
    public static native void dispatchWithNumber(int command, int error);
    public static native void nativeLogout();
    public static native void setVerity(String text, String picturePath);
    public static native void notifyLoginEvent(long account, String name, long visitTarget, int code);
    public static native void nativeDataReport(HashMap<String, String> items);

    // Test drivers: each calls a native from a Java thread of its own.
    public static void registerSocket() throws InterruptedException {
        Recorder.onJavaThread(NexoManager::setNativeSocketCallback);
    }

    public static void deliver(String name, byte[] frame) throws InterruptedException {
        Recorder.onJavaThread(() -> setReceiveData(name, frame));
    }

    public static void fail(int command, int error) throws InterruptedException {
        Recorder.onJavaThread(() -> dispatchWithNumber(command, error));
    }

    public static void loggedIn(long account, String name, long visitTarget, int code) throws InterruptedException {
        Recorder.onJavaThread(() -> notifyLoginEvent(account, name, visitTarget, code));
    }

    public static void report(String key, String value) throws InterruptedException {
        HashMap<String, String> items = new HashMap<>();
        items.put(key, value);
        Recorder.onJavaThread(() -> nativeDataReport(items));
    }
}
