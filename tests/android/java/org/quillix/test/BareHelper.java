package org.quillix.test;

/** A platform helper of another host version: one method, with a signature the library does not call. */
public final class BareHelper {
    private BareHelper() {}

    public static int getDeviceModel() { return 7; }
}
