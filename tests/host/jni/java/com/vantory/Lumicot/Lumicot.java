// Stand-in for the application's main activity.
package com.vantory.Lumicot;

public class Lumicot {
    public static void removeImgView() {
        Recorder.call("removeImgView");
    }
}
