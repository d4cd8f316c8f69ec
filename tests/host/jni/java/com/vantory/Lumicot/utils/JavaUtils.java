// Stand-in for the host's utilities; openUrl throws for a "throw:" address.
package com.vantory.Lumicot.utils;

import com.vantory.Lumicot.Recorder;

public class JavaUtils {
    public static void removeDir(String path) {
        Recorder.call("removeDir " + path);
    }

    public static String[] getAssetsResourceDir() {
        return new String[] {"res/a", "res/b"};
    }

    public static void openUrl(String url) {
        if (url.startsWith("throw:")) throw new IllegalStateException("no browser");
        Recorder.call("openUrl " + url);
    }

    public static boolean isNetworkAvailable() {
        Recorder.call("isNetworkAvailable " + Thread.currentThread().getName());
        return true;
    }

    public static boolean openKessa() {
        Recorder.call("openKessa");
        return false;
    }
}
