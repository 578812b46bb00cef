package com.quandor.util;

import java.util.ArrayList;
import java.util.List;

// A host that offers only a few of the bridge methods, one of them with the wrong signature.
public final class JniMethods {
    private static final List<String> calls = new ArrayList<>();

    public static synchronized List<String> takeCalls() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }

    private static synchronized void record(String s) { calls.add(s); }

    public static void makeToast(String t) { record("makeToast|" + t); }
    public static String getCountry() { record("getCountry"); return "KR"; }
    // Wrong type: the bridge looks for showMidAd(I)I.
    public static long showMidAd(int n) { record("showMidAd"); return 99L; }
}
