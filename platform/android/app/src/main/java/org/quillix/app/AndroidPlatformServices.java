package org.quillix.app;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.BroadcastReceiver;
import android.content.Context;
import android.content.Intent;
import android.content.IntentFilter;
import android.content.pm.PackageManager;
import android.content.pm.ActivityInfo;
import android.net.ConnectivityManager;
import android.net.NetworkCapabilities;
import android.net.Uri;
import android.os.Build;
import android.os.VibrationEffect;
import android.os.Vibrator;
import android.view.WindowManager;
import android.webkit.WebSettings;
import java.util.Locale;
import java.util.TimeZone;
import org.quillix.host.PlatformHelper;
import org.quillix.host.PlatformServices;

/** The platform helper's answers on a device. Called on the GL thread; UI work goes to the UI thread. */
final class AndroidPlatformServices implements PlatformServices {
    private final Activity activity;
    private BroadcastReceiver networkReceiver;

    AndroidPlatformServices(Activity activity) { this.activity = activity; }

    @Override public void setKeepScreenOn(boolean on) {
        activity.runOnUiThread(() -> {
            if (on) activity.getWindow().addFlags(WindowManager.LayoutParams.FLAG_KEEP_SCREEN_ON);
            else activity.getWindow().clearFlags(WindowManager.LayoutParams.FLAG_KEEP_SCREEN_ON);
        });
    }
    @Override public void setPortraitOnDevice(boolean portrait) {
        activity.runOnUiThread(() -> activity.setRequestedOrientation(portrait
                ? ActivityInfo.SCREEN_ORIENTATION_PORTRAIT : ActivityInfo.SCREEN_ORIENTATION_LANDSCAPE));
    }
    @Override public boolean getPortraitOnDevice() {
        return activity.getResources().getConfiguration().orientation != android.content.res.Configuration.ORIENTATION_LANDSCAPE;
    }
    @Override public String getDeviceCountryCode() { return Locale.getDefault().getCountry(); }
    @Override public String getDeviceLanguageCode() { return Locale.getDefault().getLanguage(); }
    // Android gives apps no hardware address since version 6.
    @Override public String getMacAddress() { return ""; }
    @Override public String getAppVersion() {
        try {
            return activity.getPackageManager().getPackageInfo(activity.getPackageName(), 0).versionName;
        } catch (PackageManager.NameNotFoundException e) {
            return "1.0";
        }
    }
    @Override public String getAppDisplayName() { return activity.getApplicationInfo().loadLabel(activity.getPackageManager()).toString(); }
    @Override public String getAppBundleID() { return activity.getPackageName(); }
    @Override public float getDeviceTimeZone() {
        return TimeZone.getDefault().getOffset(System.currentTimeMillis()) / 3600000f;
    }
    @Override public String getDeviceModel() { return Build.MODEL; }
    @Override public String getDeviceOSVersion() { return Build.VERSION.RELEASE; }
    @Override public boolean isNetworkAvailable() { return hasTransport(-1); }
    @Override public boolean isNetworkReachability3G() { return hasTransport(NetworkCapabilities.TRANSPORT_CELLULAR); }
    @Override public void openIntent(String url) {
        activity.runOnUiThread(() -> {
            try {
                activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(url)));
            } catch (ActivityNotFoundException e) {
                android.util.Log.w("quillix", "nothing opens " + url);
            }
        });
    }
    @Override public boolean isAppInstalled(String packageId) {
        try {
            activity.getPackageManager().getPackageInfo(packageId, 0);
            return true;
        } catch (PackageManager.NameNotFoundException e) {
            return false;
        }
    }
    @Override public void playVibration(int milliseconds) {
        Vibrator vibrator = (Vibrator) activity.getSystemService(Context.VIBRATOR_SERVICE);
        if (vibrator != null && milliseconds > 0)
            vibrator.vibrate(VibrationEffect.createOneShot(milliseconds, VibrationEffect.DEFAULT_AMPLITUDE));
    }
    @Override public String getHttpUserAgent() { return WebSettings.getDefaultUserAgent(activity); }
    @Override public void runSystemGC() { System.gc(); }
    @Override public void registNetworkStateReceiver() {
        activity.runOnUiThread(() -> {
            if (networkReceiver != null) return;
            networkReceiver = new BroadcastReceiver() {
                @Override public void onReceive(Context context, Intent intent) { PlatformHelper.nativeChangedNetworkState(); }
            };
            activity.registerReceiver(networkReceiver, new IntentFilter(ConnectivityManager.CONNECTIVITY_ACTION));
        });
    }
    @Override public void unregistNetworkStateReceiver() {
        activity.runOnUiThread(() -> {
            if (networkReceiver == null) return;
            activity.unregisterReceiver(networkReceiver);
            networkReceiver = null;
        });
    }
    @Override public void sendFeedbackEmail(String to, String subject, String body, String extra) { email(to, subject, body); }
    @Override public void sendInviteEmail(String to, String subject, String body, String extra) { email(to, subject, body); }
    // Badge counts and local notifications are left to the launcher and to a later version of the app.

    private boolean hasTransport(int transport) {
        ConnectivityManager cm = (ConnectivityManager) activity.getSystemService(Context.CONNECTIVITY_SERVICE);
        if (cm == null) return false;
        NetworkCapabilities caps = cm.getNetworkCapabilities(cm.getActiveNetwork());
        if (caps == null || !caps.hasCapability(NetworkCapabilities.NET_CAPABILITY_INTERNET)) return false;
        return transport < 0 || caps.hasTransport(transport);
    }

    private void email(String to, String subject, String body) {
        Intent intent = new Intent(Intent.ACTION_SENDTO, Uri.parse("mailto:"));
        intent.putExtra(Intent.EXTRA_EMAIL, new String[] {to});
        intent.putExtra(Intent.EXTRA_SUBJECT, subject);
        intent.putExtra(Intent.EXTRA_TEXT, android.text.Html.fromHtml(body, android.text.Html.FROM_HTML_MODE_LEGACY));
        openActivity(intent);
    }

    private void openActivity(Intent intent) {
        activity.runOnUiThread(() -> {
            try {
                activity.startActivity(intent);
            } catch (ActivityNotFoundException e) {
                android.util.Log.w("quillix", "no app for " + intent);
            }
        });
    }
}
