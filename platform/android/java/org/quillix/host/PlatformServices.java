package org.quillix.host;

/**
 * What the platform helper class does on a device. PlatformHelper forwards each of its static
 * methods to the installed services; a method a host leaves alone answers as the library does
 * without the host (empty texts, false, 0, "1.0" for the version).
 */
public interface PlatformServices {
    default void setKeepScreenOn(boolean on) {}
    default void setPortraitOnDevice(boolean portrait) {}
    default boolean getPortraitOnDevice() { return false; }
    default String getDeviceCountryCode() { return ""; }
    default String getDeviceLanguageCode() { return ""; }
    default String getMacAddress() { return ""; }
    default String getAppVersion() { return "1.0"; }
    default String getAppDisplayName() { return ""; }
    default String getAppBundleID() { return ""; }
    /** Hours east of GMT. */
    default float getDeviceTimeZone() { return 0f; }
    default String getDeviceModel() { return ""; }
    default String getDeviceOSVersion() { return ""; }
    default boolean isNetworkAvailable() { return false; }
    default boolean isNetworkReachability3G() { return false; }
    default void openIntent(String url) {}
    default boolean isAppInstalled(String packageId) { return false; }
    default void playVibration(int milliseconds) {}
    default void setBadgeIconCount(int count) {}
    default void setLocalNotification(int id, String title, String text, int a, int b) {}
    default void clearLocalNotification(int id, String title, String text, int a, int b) {}
    default void clearAllLocalNotification() {}
    default String getHttpUserAgent() { return ""; }
    default void runSystemGC() {}
    /** From now on report network changes through PlatformHelper.nativeChangedNetworkState. */
    default void registNetworkStateReceiver() {}
    default void unregistNetworkStateReceiver() {}
    default void sendFeedbackEmail(String to, String subject, String body, String extra) {}
    default void sendInviteEmail(String to, String subject, String body, String extra) {}
}
