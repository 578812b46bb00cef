package com.quandor.util;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;

// Host side of the bridge for the harness: records every call with its arguments and answers
// from values the test sets.
public final class JniMethods {
    private static final List<String> calls = new ArrayList<>();

    public static volatile int midAdHeight = 0;
    public static volatile boolean net = false;
    public static volatile String country = "";
    public static volatile String language = "";
    public static volatile String deviceId = "";
    public static volatile String phoneNumber = "";
    public static volatile String gameReply = "";
    public static volatile boolean throwFromToast = false;

    // Texts that crossed the bridge, watched so the harness can tell whether the native side still
    // holds a reference to any of them once it is done.
    private static final List<WeakReference<String>> watched = new ArrayList<>();
    private static int issued = 0;

    private static synchronized String watch(String s) {
        if (s != null) watched.add(new WeakReference<>(s));
        return s;
    }

    public static synchronized void resetWatched() { watched.clear(); }

    public static int liveWatched() throws InterruptedException {
        for (int i = 0; i < 3; i++) {
            System.gc();
            Thread.sleep(20);
        }
        synchronized (JniMethods.class) {
            int live = 0;
            for (WeakReference<String> w : watched) if (w.get() != null) live++;
            return live;
        }
    }

    static synchronized void record(String method, Object... args) {
        StringBuilder sb = new StringBuilder(method);
        for (Object a : args) sb.append('|').append(a);
        calls.add(sb.toString());
    }

    public static synchronized List<String> takeCalls() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }

    public static void createMidAd() { record("createMidAd"); }
    public static void createFullAD() { record("createFullAD"); }
    public static int showMidAd(int n) { record("showMidAd", n); return midAdHeight; }
    public static void hideMidAd() { record("hideMidAd"); }
    public static void showFullAd() { record("showFullAd"); }
    public static void showAd(int n) { record("showAd", n); }
    public static void hideAd() { record("hideAd"); }
    public static void goUpdate(int store, String id) { record("goUpdate", store, id); }
    public static void goMarketApp(int store, String id) { record("goMarketApp", store, id); }
    public static void goGoogleQuandor() { record("goGoogleQuandor"); }
    public static void goQuandorYouTube() { record("goQuandorYouTube"); }
    public static void goshare() { record("goshare"); }
    public static void openUrl(String url) { record("openUrl", url); }
    public static void sendTrackerInfo(String c, String a, String l, String n, long v) {
        record("sendTrackerInfo", c, a, l, n, v);
    }
    public static void sendTrackerScreenInfo(String s) { record("sendTrackerScreenInfo", s); }
    public static void makeToast(String t) {
        watch(t);
        record("makeToast", t);
        if (throwFromToast) throw new IllegalStateException("toast refused");
    }
    public static void makeToastLong(String t) { record("makeToastLong", t); }
    public static boolean checkNet() { record("checkNet"); return net; }
    public static String getCountry() { record("getCountry"); return country; }
    public static String getLanguage() { record("getLanguage"); return language; }
    public static String getDeviceId() {
        record("getDeviceId");
        synchronized (JniMethods.class) { issued++; }
        return watch(new String(deviceId + issued));
    }
    public static String getPhoneNumber() { record("getPhoneNumber"); return phoneNumber; }
    public static void vibrate(long ms) { record("vibrate", ms); }
    // The multiplayer service, when a test plays it: answers every command itself.
    public interface Service { String answer(String json); }
    public static volatile Service service = null;

    public static String qdPlayGameMessage(String json) {
        watch(json);
        Service s = service;
        if (s != null) return s.answer(json);
        record("qdPlayGameMessage", json);
        return gameReply == null ? null : watch(new String(gameReply));
    }
}
