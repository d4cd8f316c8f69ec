// Stand-in for the fast login through the social network's application.
package com.vantory.Lumicot;

public class KessaFastLogin {
    public static void login() {
        Recorder.call("fastLogin");
        setFastLoginResult(0, 0, -1);
    }

    public static native void setFastLoginResult(int first, int second, int result);
}
