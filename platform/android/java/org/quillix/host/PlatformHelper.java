package org.quillix.host;

/**
 * The platform helper class: the static methods the native library calls (looked up by name
 * and signature at each call, on the engine's GL thread), and the native methods the host
 * calls on any of its threads. The methods forward to the installed PlatformServices.
 */
public final class PlatformHelper {
    private static volatile PlatformServices services = new PlatformServices() {};

    private PlatformHelper() {}

    /** Installs what answers the library; null goes back to the answers without a host. */
    public static void setServices(PlatformServices s) {
        services = s != null ? s : new PlatformServices() {};
    }

    // --- called by the library -------------------------------------------------------------
    public static void setKeepScreenOn(boolean on) { services.setKeepScreenOn(on); }
    public static void setPortraitOnDevice(boolean portrait) { services.setPortraitOnDevice(portrait); }
    public static boolean getPortraitOnDevice() { return services.getPortraitOnDevice(); }
    public static String getDeviceCountryCode() { return services.getDeviceCountryCode(); }
    public static String getDeviceLanguageCode() { return services.getDeviceLanguageCode(); }
    public static String getMacAddress() { return services.getMacAddress(); }
    public static String getAppVersion() { return services.getAppVersion(); }
    public static String getAppDisplayName() { return services.getAppDisplayName(); }
    public static String getAppBundleID() { return services.getAppBundleID(); }
    public static float getDeviceTimeZone() { return services.getDeviceTimeZone(); }
    public static String getDeviceModel() { return services.getDeviceModel(); }
    public static String getDeviceOSVersion() { return services.getDeviceOSVersion(); }
    public static boolean isNetworkAvailable() { return services.isNetworkAvailable(); }
    public static boolean isNetworkReachability3G() { return services.isNetworkReachability3G(); }
    public static void openIntent(String url) { services.openIntent(url); }
    public static boolean isAppInstalled(String packageId) { return services.isAppInstalled(packageId); }
    public static void playVibration(int milliseconds) { services.playVibration(milliseconds); }
    public static void setBadgeIconCount(int count) { services.setBadgeIconCount(count); }
    public static void setLocalNotification(int id, String title, String text, int a, int b) {
        services.setLocalNotification(id, title, text, a, b);
    }
    public static void clearLocalNotification(int id, String title, String text, int a, int b) {
        services.clearLocalNotification(id, title, text, a, b);
    }
    public static void clearAllLocalNotification() { services.clearAllLocalNotification(); }
    public static String getHttpUserAgent() { return services.getHttpUserAgent(); }
    public static void runSystemGC() { services.runSystemGC(); }
    public static void registNetworkStateReceiver() { services.registNetworkStateReceiver(); }
    public static void unregistNetworkStateReceiver() { services.unregistNetworkStateReceiver(); }
    public static void sendFeedbackEmail(String to, String subject, String body, String extra) {
        services.sendFeedbackEmail(to, subject, body, extra);
    }
    public static void sendInviteEmail(String to, String subject, String body, String extra) {
        services.sendInviteEmail(to, subject, body, extra);
    }

    // --- implemented by the library: any thread; the work runs at the engine's next frame,
    // except the expansion file path, which is stored at once --------------------------------
    public static native void nativeSetInternalPath(String path);
    public static native void nativeSetExternalPath(String path);
    public static native void nativePerformDeviceOrientation(boolean portrait);
    public static native void nativeChangedNetworkState();
    public static native void nativeApkExpansionFilePath(String path);
}
