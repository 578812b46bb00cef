package com.quandor.util;

import java.nio.charset.StandardCharsets;
import java.util.List;

// Minimal assertion helper for the harness: counts results and prints a closing line.
public final class Check {
    private static int passed = 0;
    private static int failed = 0;

    public static void eq(String what, Object expected, Object actual) {
        if (expected == null ? actual == null : expected.equals(actual)) {
            passed++;
        } else {
            failed++;
            System.out.println("FAIL " + what + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }

    public static void that(String what, boolean ok) { eq(what, true, ok); }

    public static byte[] utf8(String s) { return s.getBytes(StandardCharsets.UTF_8); }
    public static String text(byte[] b) { return new String(b, StandardCharsets.UTF_8); }

    public static byte[][] args(String... a) {
        byte[][] out = new byte[a.length][];
        for (int i = 0; i < a.length; i++) out[i] = utf8(a[i]);
        return out;
    }

    public static void calls(String what, List<String> actual, String... expected) {
        eq(what + " calls", List.of(expected), actual);
    }

    public static int finish() {
        System.out.println(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
