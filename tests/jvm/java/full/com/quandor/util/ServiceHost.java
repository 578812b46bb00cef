package com.quandor.util;

import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

// The host's multiplayer service as the harness plays it: every command is answered at once and
// what the service would report comes back later from a thread of its own through
// NativeMethods.NativeQdPlayGameMessageEnd, as a phone's service does.
public final class ServiceHost implements JniMethods.Service {
    private static final Pattern COMMAND = Pattern.compile("\"command\"\\s*:\\s*\"([^\"]*)\"");
    private final List<String> commands = new ArrayList<>();
    private final List<String> messages = new ArrayList<>();  // in-game messages sent to the opponent
    private final List<Thread> posters = new ArrayList<>();

    // The opponent the service finds.
    public String oppId = "opp-2";
    public int oppWin3 = 50;
    public int oppLose3 = 1;

    static String command(String json) {
        Matcher m = COMMAND.matcher(json);
        return m.find() ? m.group(1) : "";
    }

    static String quote(String s) {
        return "\"" + s.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n") + "\"";
    }

    static String event(String command, String code, String msg) {
        return "{\"command\": " + quote(command) + ", \"ret_code\": " + quote(code)
            + (msg == null ? "" : ", \"ret_msg\": " + quote(msg)) + "}";
    }

    // Posts the events from a new thread, in order.
    public synchronized void post(String... events) {
        Thread t = new Thread(() -> {
            for (String e : events) NativeMethods.NativeQdPlayGameMessageEnd(e);
        });
        posters.add(t);
        t.start();
    }

    public void awaitPosts() throws InterruptedException {
        List<Thread> all;
        synchronized (this) { all = new ArrayList<>(posters); }
        for (Thread t : all) t.join();
    }

    public synchronized List<String> commands() { return new ArrayList<>(commands); }
    public synchronized List<String> messages() { return new ArrayList<>(messages); }

    @Override
    public String answer(String json) {
        String c = command(json);
        synchronized (this) {
            commands.add(c);
            if (c.equalsIgnoreCase("sendmessage")) {
                // The in-game message is JSON text inside the command: its own "command" is the
                // second one of the text.
                Matcher m = COMMAND.matcher(json.replace("\\\"", "\""));
                if (m.find() && m.find()) messages.add(m.group(1));
            }
        }
        if (c.equalsIgnoreCase("googlelogin")) {
            post(event("googlelogin", "0", null));
        } else if (c.equalsIgnoreCase("startmatch") || c.equalsIgnoreCase("startmatch4ball")) {
            post(event("onsetdata", "0", "{\"setdatacom\": \"setmy\", \"name\": \"me\", \"realname\": \"Me\", \"id\": \"me-1\"}"),
                 event("onsetdata", "0", "{\"setdatacom\": \"setopp\", \"name\": \"them\"}"),
                 event("onmessage", "0", "{\"command\": \"sendmydata\", \"name\": \"them\", \"realname\": \"Them\", \"id\": "
                                             + quote(oppId) + "}"),
                 event("onmessage", "0", "{\"command\": \"sendsavedata\", \"win3\": " + oppWin3 + ", \"lose3\": " + oppLose3
                                             + ", \"win4\": 0, \"lose4\": 0, \"ver\": 2, \"country\": \"fr\"}"));
        }
        return "{\"ret_code\": \"0\"}";
    }
}
