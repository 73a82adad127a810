package org.quillix.test;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.quillix.host.PlatformHelper;
import org.quillix.host.PlatformServices;
import org.quillix.host.QuillixEngine;

/**
 * The host side of the JNI tests: platform services that answer what a test set, throw where
 * it asked, and record every call; and helpers that call native methods from a new thread.
 */
public final class HostScript implements PlatformServices {
    private static final Map<String, Object> answers = new HashMap<>();
    private static final List<String> calls = new ArrayList<>();
    private static final List<String> throwing = new ArrayList<>();
    private static Object[] lastArguments = new Object[0];

    private HostScript() {}

    // --- set-up from the test ------------------------------------------------------------------
    public static void loadLibrary(String path) { System.load(path); }

    public static synchronized void reset() {
        answers.clear();
        calls.clear();
        throwing.clear();
        lastArguments = new Object[0];
        PlatformHelper.setServices(new HostScript());
    }

    public static synchronized void answerString(String method, String value) { answers.put(method, value); }
    public static synchronized void answerBool(String method, boolean value) { answers.put(method, value); }
    public static synchronized void answerFloat(String method, float value) { answers.put(method, value); }
    /** The answer is the string of these code points (built here, not by the library). */
    public static synchronized void answerCodePoints(String method, int[] codePoints) {
        answers.put(method, new String(codePoints, 0, codePoints.length));
    }
    /** An unpaired high surrogate followed by "x". */
    public static synchronized void answerLoneSurrogate(String method) { answers.put(method, "\uD83Dx"); }
    public static synchronized void throwFrom(String method) { throwing.add(method); }

    /** Every call since reset, one "method(arg,arg)" per line. */
    public static synchronized String calls() { return String.join("\n", calls); }
    /** The code points of a text argument of the last call. */
    public static synchronized int[] lastArgumentCodePoints(int index) {
        return ((String) lastArguments[index]).codePoints().toArray();
    }

    // --- native methods called from a thread of the host's own ------------------------------------
    public static void platformNativesFromThread(final int[] internalPath, final int[] externalPath,
                                                 final boolean portrait, final int[] expansionPath)
            throws InterruptedException {
        onNewThread(() -> {
            PlatformHelper.nativeSetInternalPath(new String(internalPath, 0, internalPath.length));
            PlatformHelper.nativeSetExternalPath(new String(externalPath, 0, externalPath.length));
            PlatformHelper.nativePerformDeviceOrientation(portrait);
            PlatformHelper.nativeChangedNetworkState();
            PlatformHelper.nativeApkExpansionFilePath(new String(expansionPath, 0, expansionPath.length));
        });
    }

    public static void nullPathsFromThread() throws InterruptedException {
        onNewThread(() -> {
            PlatformHelper.nativeSetInternalPath(null);
            PlatformHelper.nativeApkExpansionFilePath(null);
        });
    }

    /** Engine entry points by name: "began 1 10 20", "moved ...", "ended ...", "cancelled ...",
     *  "back", "pause", "resume", "lowMemory"; one per line, in order, all on one new thread. */
    public static void engineFromThread(final String script) throws InterruptedException {
        onNewThread(() -> {
            for (String line : script.split("\n")) {
                String[] w = line.trim().split(" ");
                switch (w[0]) {
                case "began": QuillixEngine.nativeOnTouchBegan(i(w[1]), f(w[2]), f(w[3])); break;
                case "moved": QuillixEngine.nativeOnTouchMoved(i(w[1]), f(w[2]), f(w[3])); break;
                case "ended": QuillixEngine.nativeOnTouchEnded(i(w[1]), f(w[2]), f(w[3])); break;
                case "cancelled": QuillixEngine.nativeOnTouchCancelled(i(w[1]), f(w[2]), f(w[3])); break;
                case "back": QuillixEngine.nativeOnBackKey(); break;
                case "pause": QuillixEngine.nativeOnPause(); break;
                case "resume": QuillixEngine.nativeOnResume(); break;
                case "lowMemory": QuillixEngine.nativeOnLowMemory(); break;
                default: throw new IllegalArgumentException(line);
                }
            }
        });
    }

    private static int i(String s) { return Integer.parseInt(s); }
    private static float f(String s) { return Float.parseFloat(s); }

    private static void onNewThread(Runnable work) throws InterruptedException {
        final Throwable[] failure = new Throwable[1];
        Thread t = new Thread(() -> {
            try {
                work.run();
            } catch (Throwable e) {
                failure[0] = e;
            }
        }, "host-thread");
        t.start();
        t.join();
        if (failure[0] != null) throw new IllegalStateException("host thread failed", failure[0]);
    }

    // --- the services ------------------------------------------------------------------------------
    private static synchronized Object record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method).append('(');
        for (int k = 0; k < args.length; ++k) line.append(k == 0 ? "" : ",").append(args[k]);
        calls.add(line.append(')').toString());
        lastArguments = args;
        if (throwing.contains(method)) throw new IllegalStateException("scripted failure in " + method);
        return answers.get(method);
    }

    private static String text(String method, Object... args) {
        Object answer = record(method, args);
        return answer instanceof String ? (String) answer : "";
    }

    private static boolean bool(String method, Object... args) {
        Object answer = record(method, args);
        return answer instanceof Boolean && (Boolean) answer;
    }

    @Override public void setKeepScreenOn(boolean on) { record("setKeepScreenOn", on); }
    @Override public void setPortraitOnDevice(boolean portrait) { record("setPortraitOnDevice", portrait); }
    @Override public boolean getPortraitOnDevice() { return bool("getPortraitOnDevice"); }
    @Override public String getDeviceCountryCode() { return text("getDeviceCountryCode"); }
    @Override public String getDeviceLanguageCode() { return text("getDeviceLanguageCode"); }
    @Override public String getMacAddress() { return text("getMacAddress"); }
    @Override public String getAppVersion() { return text("getAppVersion"); }
    @Override public String getAppDisplayName() { return text("getAppDisplayName"); }
    @Override public String getAppBundleID() { return text("getAppBundleID"); }
    @Override public float getDeviceTimeZone() {
        Object answer = record("getDeviceTimeZone");
        return answer instanceof Float ? (Float) answer : 0f;
    }
    @Override public String getDeviceModel() { return text("getDeviceModel"); }
    @Override public String getDeviceOSVersion() { return text("getDeviceOSVersion"); }
    @Override public boolean isNetworkAvailable() { return bool("isNetworkAvailable"); }
    @Override public boolean isNetworkReachability3G() { return bool("isNetworkReachability3G"); }
    @Override public void openIntent(String url) { record("openIntent", url); }
    @Override public boolean isAppInstalled(String packageId) { return bool("isAppInstalled", packageId); }
    @Override public void playVibration(int milliseconds) { record("playVibration", milliseconds); }
    @Override public void setBadgeIconCount(int count) { record("setBadgeIconCount", count); }
    @Override public void setLocalNotification(int id, String title, String text, int a, int b) {
        record("setLocalNotification", id, title, text, a, b);
    }
    @Override public void clearLocalNotification(int id, String title, String text, int a, int b) {
        record("clearLocalNotification", id, title, text, a, b);
    }
    @Override public void clearAllLocalNotification() { record("clearAllLocalNotification"); }
    @Override public String getHttpUserAgent() { return text("getHttpUserAgent"); }
    @Override public void runSystemGC() { record("runSystemGC"); }
    @Override public void registNetworkStateReceiver() { record("registNetworkStateReceiver"); }
    @Override public void unregistNetworkStateReceiver() { record("unregistNetworkStateReceiver"); }
    @Override public void sendFeedbackEmail(String to, String subject, String body, String extra) {
        record("sendFeedbackEmail", to, subject, body, extra);
    }
    @Override public void sendInviteEmail(String to, String subject, String body, String extra) {
        record("sendInviteEmail", to, subject, body, extra);
    }
}
