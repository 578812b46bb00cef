package com.quandor.util;

// Test-only natives (libcarom_jni_probe.so) that drive the game's bridge functions from the
// native side and read native state. Texts cross as UTF-8 byte arrays so that the probe does
// not depend on the conversion under test.
public final class BridgeProbe {
    // Runs one bridge function by name; the result as UTF-8 text (numbers in decimal, booleans
    // as true/false, "" for none), prefixed by "!" if a Java exception is left pending.
    public static native byte[] call(String function, byte[][] args);
    // The same on a fresh native thread that the VM does not know.
    public static native byte[] callRepeated(String function, byte[][] args, int times);
    public static native byte[] callOnNativeThread(String function, byte[][] args);
    // Runs a bridge function times over inside one native frame, then answers how many of the
    // texts the host saw are still reachable (JniMethods.liveWatched) before the frame closes.
    public static native int leakCheck(String function, byte[][] args, int times);
    public static native void setDirectories(byte[] resourceRoot, byte[] writable);
    public static native int queueCount();
    public static native byte[][] queueSnapshot();
    public static native void clearQueue();
    public static native boolean getBoolSetting(String key, boolean defaultValue);
    // Runs n frames of the engine, dt seconds each, on the calling thread.
    public static native void runFrames(int n, float dt);
    // A flag of the application manager (1/0), the host byte, or the play scene's mode and kind.
    public static native int managerState(String key);
}
