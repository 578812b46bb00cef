package com.quandor.util;

// The native entry points the host application calls.
public final class NativeMethods {
    public static native int NativeContinueGame(boolean flag);
    public static native int NativeSetSoundMuteOn();
    public static native int NativeSetSoundMuteOff();
    public static native int NativeSetSoundResume();
    public static native int NativeGoEnd();
    public static native int NativeCountryCode(int code);
    public static native int NativeSetCloudReset(boolean flag);
    public static native boolean NativeGetCloudReset();
    public static native int NativeSetPause();
    public static native int NativeQdPlayGameMessageEnd(String message);
    public static native int NativeSurfaceCreated(int width, int height);
}
