package org.quillix.app;

import android.app.Activity;
import android.content.res.AssetManager;
import android.opengl.GLSurfaceView;
import android.os.Bundle;
import android.view.KeyEvent;
import android.view.MotionEvent;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;
import org.quillix.host.PlatformHelper;
import org.quillix.host.QuillixEngine;

/**
 * The app: one GL surface running the engine. Surface and frame callbacks run on the GL
 * thread, which becomes the engine's main thread; input and lifecycle are handed to it with
 * queueEvent, so that the game saves on the GL thread before it stops.
 */
public final class QuillixActivity extends Activity {
    static {
        System.loadLibrary("quillix");
    }

    private GLSurfaceView view;

    @Override
    protected void onCreate(Bundle saved) {
        super.onCreate(saved);
        PlatformHelper.setServices(new AndroidPlatformServices(this));
        File resources = new File(getFilesDir(), "resources");
        unpackAssets("", resources);
        QuillixEngine.nativeInit(getFilesDir().getAbsolutePath(), resources.getAbsolutePath(), false);
        PlatformHelper.nativeSetInternalPath(getFilesDir().getAbsolutePath());
        File external = getExternalFilesDir(null);
        if (external != null) PlatformHelper.nativeSetExternalPath(external.getAbsolutePath());

        view = new GLSurfaceView(this);
        view.setEGLContextClientVersion(2);
        view.setEGLConfigChooser(8, 8, 8, 8, 24, 8);
        view.setPreserveEGLContextOnPause(true);
        view.setRenderer(new GLSurfaceView.Renderer() {
            @Override public void onSurfaceCreated(GL10 gl, EGLConfig config) { QuillixEngine.nativeOnSurfaceCreated(); }
            @Override public void onSurfaceChanged(GL10 gl, int w, int h) { QuillixEngine.nativeOnSurfaceChanged(w, h); }
            @Override public void onDrawFrame(GL10 gl) {
                if (!QuillixEngine.nativeOnDrawFrame()) runOnUiThread(QuillixActivity.this::finish);
            }
        });
        setContentView(view);
    }

    @Override
    protected void onPause() {
        view.queueEvent(QuillixEngine::nativeOnPause);
        view.onPause();
        super.onPause();
    }

    @Override
    protected void onResume() {
        super.onResume();
        view.onResume();
        view.queueEvent(QuillixEngine::nativeOnResume);
    }

    @Override
    public void onLowMemory() {
        super.onLowMemory();
        QuillixEngine.nativeOnLowMemory();
    }

    @Override
    public boolean onKeyUp(int keyCode, KeyEvent event) {
        if (keyCode != KeyEvent.KEYCODE_BACK) return super.onKeyUp(keyCode, event);
        QuillixEngine.nativeOnBackKey();
        return true;
    }

    @Override
    public boolean onKeyDown(int keyCode, KeyEvent event) {
        // The back key acts on release; its press must not finish the activity.
        return keyCode == KeyEvent.KEYCODE_BACK || super.onKeyDown(keyCode, event);
    }

    @Override
    public boolean onTouchEvent(MotionEvent e) {
        int index = e.getActionIndex();
        switch (e.getActionMasked()) {
        case MotionEvent.ACTION_DOWN:
        case MotionEvent.ACTION_POINTER_DOWN:
            QuillixEngine.nativeOnTouchBegan(e.getPointerId(index), e.getX(index), e.getY(index));
            return true;
        case MotionEvent.ACTION_MOVE:
            for (int i = 0; i < e.getPointerCount(); ++i)
                QuillixEngine.nativeOnTouchMoved(e.getPointerId(i), e.getX(i), e.getY(i));
            return true;
        case MotionEvent.ACTION_UP:
        case MotionEvent.ACTION_POINTER_UP:
            QuillixEngine.nativeOnTouchEnded(e.getPointerId(index), e.getX(index), e.getY(index));
            return true;
        case MotionEvent.ACTION_CANCEL:
            for (int i = 0; i < e.getPointerCount(); ++i)
                QuillixEngine.nativeOnTouchCancelled(e.getPointerId(i), e.getX(i), e.getY(i));
            return true;
        default:
            return super.onTouchEvent(e);
        }
    }

    // The engine reads its resources from a folder: the APK's assets are copied there once
    // per installed version (a file already there with the same size is kept).
    private void unpackAssets(String path, File target) {
        AssetManager assets = getAssets();
        try {
            String[] children = assets.list(path);
            if (children != null && children.length > 0) {
                if (!target.isDirectory() && !target.mkdirs()) return;
                for (String child : children)
                    unpackAssets(path.isEmpty() ? child : path + "/" + child, new File(target, child));
                return;
            }
            try (InputStream in = assets.open(path)) {
                if (target.isFile() && target.length() == in.available()) return;
                File partial = new File(target.getPath() + ".part");
                try (OutputStream out = new FileOutputStream(partial)) {
                    byte[] buffer = new byte[1 << 16];
                    for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
                }
                if (!partial.renameTo(target)) partial.delete();
            }
        } catch (IOException e) {
            android.util.Log.e("quillix", "cannot unpack " + path, e);
        }
    }
}
