package com.quandor.util;

// The host's consent class: the device country and the privacy page.
public class GdprManager {
    public static volatile String country = "DE";

    public static String gdpr_getCountry() {
        JniMethods.record("gdpr_getCountry");
        return country;
    }

    public static void gdpr_openUrl(String url) { JniMethods.record("gdpr_openUrl", url); }
}
