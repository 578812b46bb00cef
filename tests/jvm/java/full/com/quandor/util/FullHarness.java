package com.quandor.util;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

// Drives the JNI library against a host that offers every bridge method.
public final class FullHarness {
    static final String BILLIARD = "\uD83C\uDFB1";  // U+1F3B1, outside the BMP

    public static void main(String[] argv) throws Exception {
        System.load(argv[0]);  // libcarom_jni.so
        System.load(argv[1]);  // libcarom_jni_probe.so
        Path base = Files.createTempDirectory("carom_jvm");
        Path res = Files.createDirectories(base.resolve("res"));
        Path data = Files.createDirectories(base.resolve("data"));
        // The game's resources when given (the online session shows the title and the play scene).
        Path root = argv.length > 2 ? Path.of(argv[2]) : res;
        BridgeProbe.setDirectories(Check.utf8(root.toString()), Check.utf8(data.toString()));

        bridgeCalls();
        texts();
        nativeThreads();
        entryPoints();
        queueFromManyThreads();
        System.exit(Check.finish());
    }

    static String call(String fn, String... a) { return Check.text(BridgeProbe.call(fn, Check.args(a))); }

    static void bridgeCalls() {
        JniMethods.takeCalls();
        Object[][] voids = {
            {"createMidAd", new String[] {}, "createMidAd"},
            {"createFullAD", new String[] {}, "createFullAD"},
            {"hideMidAd", new String[] {}, "hideMidAd"},
            {"showFullAd", new String[] {}, "showFullAd"},
            {"showAd", new String[] {"7"}, "showAd|7"},
            {"hideAd", new String[] {}, "hideAd"},
            {"goUpdate", new String[] {"4", "com.a"}, "goUpdate|4|com.a"},
            {"goMarketApp", new String[] {"4", "com.b"}, "goMarketApp|4|com.b"},
            {"gomyapp", new String[] {}, "goMarketApp|4|com.quandor.ferrolin"},
            {"goGoogleQuandor", new String[] {}, "goGoogleQuandor"},
            {"goQuandorYouTube", new String[] {}, "goQuandorYouTube"},
            {"goshare", new String[] {}, "goshare"},
            {"openUrl", new String[] {"http://h/p?q=1"}, "openUrl|http://h/p?q=1"},
            {"sendTrackerInfo", new String[] {"cat", "act", "lab", "nam", "1099511627776"},
             "sendTrackerInfo|cat|act|lab|nam|1099511627776"},
            {"sendTrackerScreenInfo", new String[] {"LOGO"}, "sendTrackerScreenInfo|LOGO"},
            {"toast", new String[] {"hi"}, "makeToast|hi"},
            {"toastLong", new String[] {"long"}, "makeToastLong|long"},
            {"vibrateJNI", new String[] {"250"}, "vibrate|250"},
        };
        for (Object[] v : voids) {
            String fn = (String) v[0];
            Check.eq(fn + " result", "", call(fn, (String[]) v[1]));
            Check.calls(fn, JniMethods.takeCalls(), (String) v[2]);
        }

        JniMethods.midAdHeight = 123;
        Check.eq("showMidAd result", "123", call("showMidAd", "2"));
        Check.calls("showMidAd", JniMethods.takeCalls(), "showMidAd|2");
        JniMethods.net = true;
        Check.eq("checkNet true", "true", call("checkNet"));
        JniMethods.net = false;
        Check.eq("checkNet false", "false", call("checkNet"));
        JniMethods.takeCalls();
        JniMethods.country = "KR";
        JniMethods.language = "zh_CN";
        JniMethods.deviceId = "device-9";
        JniMethods.phoneNumber = "+82-10";
        Check.eq("getDeviceCountry", "KR", call("getDeviceCountry"));
        Check.eq("getDeviceLanguage", "zh_CN", call("getDeviceLanguage"));
        Check.that("getDeviceId", call("getDeviceId").startsWith("device-9"));
        Check.eq("getPhoneNumber", "+82-10", call("getPhoneNumber"));
        Check.calls("getters", JniMethods.takeCalls(), "getCountry", "getLanguage", "getDeviceId", "getPhoneNumber");

        GdprManager.country = "AT";
        Check.eq("gdpr_getCountry", "AT", call("gdpr_getCountry"));
        Check.eq("gdpr_openUrl result", "", call("gdpr_openUrl", "https://x/privacy"));
        Check.calls("consent class", JniMethods.takeCalls(), "gdpr_getCountry", "gdpr_openUrl|https://x/privacy");

        JniMethods.gameReply = "{\"ret_code\": \"0\"}";
        String reply = call("qdPlayGameMessage", "startmatch");
        Check.that("qdPlayGameMessage reply parsed: " + reply, reply.contains("\"ret_code\":\"0\""));
        List<String> sent = JniMethods.takeCalls();
        Check.that("qdPlayGameMessage sends the styled command: " + sent,
                   sent.size() == 1 && sent.get(0).startsWith("qdPlayGameMessage|{")
                       && sent.get(0).contains("\"command\" : \"startmatch\""));
        JniMethods.gameReply = "garbage";
        Check.that("unparsable reply gives 50001", call("qdPlayGameMessage", "x").contains("50001"));
        JniMethods.gameReply = null;
        Check.that("null reply gives 50001", call("qdPlayGameMessage", "x").contains("50001"));
        JniMethods.takeCalls();

        // A host method that throws: the exception is cleared and later calls still work.
        JniMethods.throwFromToast = true;
        Check.eq("throwing host method leaves nothing pending", "", call("toast", "boom"));
        JniMethods.throwFromToast = false;
        Check.eq("call after a throw", "KR", call("getDeviceCountry"));
        JniMethods.takeCalls();

        // Many calls inside one native frame: every local reference must be released, so no text
        // that crossed is still reachable when the frame is still open.
        JniMethods.gameReply = "{\"ret_code\": \"0\"}";
        for (String fn : new String[] {"getDeviceId", "toast", "qdPlayGameMessage"}) {
            Check.eq("texts still held after " + fn, 0, BridgeProbe.leakCheck(fn, Check.args("x"), 200));
        }
        Check.eq("repeated sendTrackerInfo", "",
                 Check.text(BridgeProbe.callRepeated("sendTrackerInfo", Check.args("a", "b", "c", "d", "1"), 200)));
        JniMethods.takeCalls();
    }

    static void texts() {
        String mixed = "caf\u00e9 " + BILLIARD + " \ud55c\uae00 \u0000 end";
        call("toast", mixed);
        Check.calls("text to the host", JniMethods.takeCalls(), "makeToast|" + mixed);
        JniMethods.country = BILLIARD + "KR";
        byte[] back = BridgeProbe.call("getDeviceCountry", Check.args());
        Check.that("text from the host is real UTF-8", Arrays.equals(Check.utf8(BILLIARD + "KR"), back));
        Check.eq("four-byte sequence", 4 + 2, back.length);
        JniMethods.takeCalls();
    }

    static void nativeThreads() {
        JniMethods.language = "ko";
        for (int i = 0; i < 3; i++) {
            Check.eq("call from an unattached thread " + i, "ko",
                     Check.text(BridgeProbe.callOnNativeThread("getDeviceLanguage", Check.args())));
        }
        Check.eq("toast from an unattached thread", "",
                 Check.text(BridgeProbe.callOnNativeThread("toast", Check.args(BILLIARD))));
        Check.calls("native thread", JniMethods.takeCalls(), "getLanguage", "getLanguage", "getLanguage",
                    "makeToast|" + BILLIARD);
    }

    static void entryPoints() throws InterruptedException {
        // Before the launch the calls are kept for it: nothing of the game is built on this thread.
        NativeMethods.NativeSetCloudReset(true);
        Check.eq("cloud reset on before the launch", true, NativeMethods.NativeGetCloudReset());
        NativeMethods.NativeSetSoundMuteOn();
        Check.eq("NativeSetPause before the launch", 0, NativeMethods.NativeSetPause());
        Check.eq("NativeGoEnd before the launch", 0, NativeMethods.NativeGoEnd());

        // The launch takes them over and stores them.
        Check.eq("NativeSurfaceCreated", 0, NativeMethods.NativeSurfaceCreated(480, 800));
        Check.eq("clorest stored", true, BridgeProbe.getBoolSetting("clorest", false));
        Check.eq("mute stores snd_on off", false, BridgeProbe.getBoolSetting("snd_on", true));
        Check.eq("mute stores music_on off", false, BridgeProbe.getBoolSetting("music_on", true));

        NativeMethods.NativeSetCloudReset(false);
        Check.eq("cloud reset off", false, NativeMethods.NativeGetCloudReset());
        Check.eq("clorest cleared", false, BridgeProbe.getBoolSetting("clorest", true));
        NativeMethods.NativeSetSoundMuteOff();
        Check.eq("unmute stores snd_on on", true, BridgeProbe.getBoolSetting("snd_on", false));
        Check.eq("unmute stores music_on on", true, BridgeProbe.getBoolSetting("music_on", false));

        Check.eq("NativeContinueGame", 0, NativeMethods.NativeContinueGame(true));
        Check.eq("NativeCountryCode", 0, NativeMethods.NativeCountryCode(1));
        Check.eq("NativeSetSoundResume", 0, NativeMethods.NativeSetSoundResume());
        onlineSession();
        Check.eq("NativeSetPause", 0, NativeMethods.NativeSetPause());
        Check.eq("NativeGoEnd", 0, NativeMethods.NativeGoEnd());
        JniMethods.takeCalls();
    }

    static final float FRAME = 1.0f / 60.0f;

    // Frames until the manager's flag has the value, at most `seconds` of game time.
    static boolean framesUntil(String flag, int value, float seconds) {
        for (int i = 0; i < (int) (seconds * 60); i++) {
            if (BridgeProbe.managerState(flag) == value) return true;
            BridgeProbe.runFrames(1, FRAME);
        }
        return BridgeProbe.managerState(flag) == value;
    }

    // The Java side plays the multiplayer service: sign-in, an invitation that brings the title,
    // match-making that starts the play scene, and messages of the game both ways.
    static void onlineSession() throws InterruptedException {
        ServiceHost service = new ServiceHost();
        JniMethods.service = service;
        BridgeProbe.clearQueue();
        try {
            Check.eq("not signed in at start", 0, BridgeProbe.managerState("signedIn"));
            Check.that("sign-in answered", call("qdPlayGameMessage", "googlelogin").contains("\"ret_code\":\"0\""));
            service.awaitPosts();
            Check.that("signed in by the service's event", framesUntil("signedIn", 1, 1));

            service.post(ServiceHost.event("googleinviteed", "0", null));
            service.awaitPosts();
            Check.that("an invitation brings the title", framesUntil("titleShown", 1, 5));
            Check.eq("invitation noted", 1, BridgeProbe.managerState("inviteReceived"));
            BridgeProbe.runFrames(60, FRAME);

            call("qdPlayGameMessage", "startmatch");
            service.awaitPosts();
            Check.that("the match start shows the play scene", framesUntil("playShown", 1, 3));
            Check.eq("online mode", 2, BridgeProbe.managerState("gamemode"));
            Check.eq("3-ball game", 3, BridgeProbe.managerState("gamekind"));
            Check.eq("the weaker record hosts", 1, BridgeProbe.managerState("matchHost"));
            List<String> commands = service.commands();
            Check.that("gamestart sent: " + commands, commands.contains("gamestart"));
            Check.that("statistics sent to the opponent: " + service.messages(),
                       service.messages().contains("sendsavedata"));

            // The host opens the game; a ping from the other device is answered.
            BridgeProbe.runFrames(120, FRAME);
            Check.that("the host's opening sent: " + service.messages(), service.messages().contains("msg_main_init"));
            service.post(ServiceHost.event("onmessage", "0", "{\"command\": \"ping\"}"));
            service.awaitPosts();
            BridgeProbe.runFrames(10, FRAME);
            Check.that("a ping is answered: " + service.messages(), service.messages().contains("pingack"));
        } finally {
            JniMethods.service = null;
        }
    }

    static void queueFromManyThreads() throws InterruptedException {
        BridgeProbe.clearQueue();
        final int threads = 8;
        final int each = 500;
        List<Thread> workers = new ArrayList<>();
        for (int t = 0; t < threads; t++) {
            final int id = t;
            Thread w = new Thread(() -> {
                for (int i = 0; i < each; i++) {
                    NativeMethods.NativeQdPlayGameMessageEnd(
                        "{\"command\": \"onmessage\", \"ret_msg\": \"" + id + ":" + i + " " + BILLIARD + "\"}");
                }
            });
            workers.add(w);
            w.start();
        }
        for (Thread w : workers) w.join();

        Check.eq("queued messages", threads * each, BridgeProbe.queueCount());
        Set<String> seen = new HashSet<>();
        for (byte[] m : BridgeProbe.queueSnapshot()) seen.add(Check.text(m));
        Check.eq("distinct queued messages", threads * each, seen.size());
        Check.that("message text intact",
                   seen.contains("{\"command\": \"onmessage\", \"ret_msg\": \"3:499 " + BILLIARD + "\"}"));
        BridgeProbe.clearQueue();
    }
}
