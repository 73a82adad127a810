package org.quillix.host;

/**
 * The engine's entry points in the native library. The surface and frame methods belong on
 * the GL thread (a GLSurfaceView.Renderer's callbacks); the others may be called on any
 * thread and act at the engine's next frame. Touch positions are surface pixels, y down.
 */
public final class QuillixEngine {
    private QuillixEngine() {}

    /** Before the GL thread starts: the app's files folder, the resources folder. */
    public static native void nativeInit(String writablePath, String resourcePath, boolean silentAudio);
    public static native void nativeOnSurfaceCreated();
    public static native void nativeOnSurfaceChanged(int widthPixels, int heightPixels);
    /** One frame; false once the game has ended and the activity should finish. */
    public static native boolean nativeOnDrawFrame();
    public static native void nativeOnTouchBegan(int id, float x, float y);
    public static native void nativeOnTouchMoved(int id, float x, float y);
    public static native void nativeOnTouchEnded(int id, float x, float y);
    public static native void nativeOnTouchCancelled(int id, float x, float y);
    public static native void nativeOnBackKey();
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native void nativeOnLowMemory();
}
