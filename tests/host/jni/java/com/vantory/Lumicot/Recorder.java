// What the Java stand-ins were asked to do, for the native test to read back.
package com.vantory.Lumicot;

import java.util.ArrayList;
import java.util.List;

public final class Recorder {
    private static final List<String> calls = new ArrayList<>();
    private static byte[] lastFrame = new byte[0];

    private Recorder() {}

    public static synchronized void call(String text) {
        calls.add(text);
    }

    public static synchronized void frame(byte[] frame, String name, int command) {
        lastFrame = frame.clone();
        calls.add("sendData " + name + " " + command + " " + frame.length);
    }

    public static synchronized byte[] lastFrame() {
        return lastFrame.clone();
    }

    // Every call so far, oldest first; the list starts again empty.
    public static synchronized String[] drain() {
        String[] all = calls.toArray(new String[0]);
        calls.clear();
        return all;
    }

    // Runs a call into the natives on a Java thread of its own, as the host's threads would.
    public static void onJavaThread(Runnable body) throws InterruptedException {
        Thread thread = new Thread(body);
        thread.start();
        thread.join();
    }

    static {
        System.load(System.getProperty("lumicot.jni"));
    }
}
