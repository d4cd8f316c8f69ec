// Stand-in for the host's upload session: records each call; the version check answers at once.
package com.vantory.Lumicot;

public class KessaUploadSession {
    private static final KessaUploadSession instance = new KessaUploadSession();

    public static KessaUploadSession getInstance() {
        return instance;
    }

    public void publishMood(String text, String path, int width, int height, boolean flag) {
        Recorder.call("publishMood " + text + " " + path + " " + width + "x" + height + " " + flag);
    }

    public void uploadUPS(String path) {
        Recorder.call("uploadUPS " + path);
    }

    public void sendFeedback(String title, String text) {
        Recorder.call("sendFeedback " + title + " " + text);
    }

    public void checkUpdateInfo() {
        Recorder.call("checkUpdateInfo");
        setCheckUpdateResult(3, "新版本", "http://update", "");
    }

    public void checkAnnouceInfo() {
        Recorder.call("checkAnnouceInfo");
    }

    public static native void setCheckUpdateResult(int code, String text, String url, String status);
    public static native void setAnnouceResult(int flag, String text);
    public static native void setFeedBackResult(int flag);
    public static native void setUploadResult(int code);
    public static native void setUpsResult(int flag, String url);
    public static native boolean hasTail();

    public static void uploaded(int flag, String url) throws InterruptedException {
        Recorder.onJavaThread(() -> setUpsResult(flag, url));
    }

    public static void posted(int code) throws InterruptedException {
        Recorder.onJavaThread(() -> setUploadResult(code));
    }

    public static boolean askTail() throws InterruptedException {
        final boolean[] answer = new boolean[1];
        Recorder.onJavaThread(() -> answer[0] = hasTail());
        return answer[0];
    }
}
