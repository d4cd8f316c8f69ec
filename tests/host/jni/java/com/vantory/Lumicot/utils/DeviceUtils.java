// Stand-in for the device utilities.
package com.vantory.Lumicot.utils;

public class DeviceUtils {
    public static int getAppVersionCode() {
        return 42;
    }
}
