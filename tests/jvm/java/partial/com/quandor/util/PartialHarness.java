package com.quandor.util;

import java.nio.file.Files;
import java.nio.file.Path;

// Drives the JNI library against a host that lacks most bridge methods: every missing one gives
// its default and leaves no exception pending.
public final class PartialHarness {
    public static void main(String[] argv) throws Exception {
        System.load(argv[0]);
        System.load(argv[1]);
        Path base = Files.createTempDirectory("carom_jvm_partial");
        BridgeProbe.setDirectories(Check.utf8(Files.createDirectories(base.resolve("res")).toString()),
                                   Check.utf8(Files.createDirectories(base.resolve("data")).toString()));

        String[][] defaults = {
            {"createMidAd", ""}, {"createFullAD", ""}, {"hideMidAd", ""}, {"showFullAd", ""},
            {"hideAd", ""}, {"gomyapp", ""}, {"goGoogleQuandor", ""}, {"goQuandorYouTube", ""},
            {"goshare", ""}, {"toastLong", ""}, {"checkNet", "false"}, {"getDeviceLanguage", ""},
            {"getDeviceId", ""}, {"getPhoneNumber", ""}, {"showMidAd", "0"},
        };
        for (String[] d : defaults) {
            String[] a = d[0].equals("showMidAd") ? new String[] {"1"} : new String[] {};
            Check.eq(d[0] + " default", d[1], Check.text(BridgeProbe.call(d[0], Check.args(a))));
            Check.eq(d[0] + " on a native thread", d[1],
                     Check.text(BridgeProbe.callOnNativeThread(d[0], Check.args(a))));
        }
        Check.eq("showAd default", "", Check.text(BridgeProbe.call("showAd", Check.args("2"))));
        Check.eq("goUpdate default", "", Check.text(BridgeProbe.call("goUpdate", Check.args("4", "x"))));
        Check.eq("openUrl default", "", Check.text(BridgeProbe.call("openUrl", Check.args("http://x"))));
        // No consent class at all in this host: defaults, nothing pending.
        Check.eq("gdpr_getCountry default", "", Check.text(BridgeProbe.call("gdpr_getCountry", Check.args())));
        Check.eq("gdpr_openUrl default", "", Check.text(BridgeProbe.call("gdpr_openUrl", Check.args("http://x"))));
        Check.eq("vibrate default", "", Check.text(BridgeProbe.call("vibrateJNI", Check.args("10"))));
        Check.eq("sendTrackerInfo default", "",
                 Check.text(BridgeProbe.call("sendTrackerInfo", Check.args("a", "b", "c", "d", "1"))));
        Check.that("qdPlayGameMessage default",
                   Check.text(BridgeProbe.call("qdPlayGameMessage", Check.args("x"))).contains("50001"));
        Check.eq("many missing lookups in one frame", "",
                 Check.text(BridgeProbe.callRepeated("getDeviceId", Check.args(), 300)));

        // The methods the host has still work after all those failed lookups.
        Check.eq("present getter", "KR", Check.text(BridgeProbe.call("getDeviceCountry", Check.args())));
        Check.eq("present void", "", Check.text(BridgeProbe.call("toast", Check.args("ok"))));
        Check.calls("present methods", JniMethods.takeCalls(), "getCountry", "makeToast|ok");
        System.exit(Check.finish());
    }
}
