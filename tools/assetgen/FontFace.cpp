/*
 * Opens a font file with FreeType, wraps it for cairo, and measures or draws text with it. The
 * constructor starts one shared FreeType library when needed, and shutdown() ends it. The text
 * methods go through select(), which changes the font, size and options of the caller's context
 * and leaves them set.
 */
#include "FontFace.h"

#include <cairo-ft.h>

#include <cstdio>

namespace assetgen {
namespace {

FT_Library gLibrary = nullptr;
// Cairo identifies user data by the address of this key, not by its contents.
const cairo_user_data_key_t kFaceKey{};

void doneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

} // namespace

FontFace::FontFace(const std::string& path) {
    if (!gLibrary && FT_Init_FreeType(&gLibrary) != 0) {
        std::fprintf(stderr, "[assetgen] FreeType does not start\n");
        gLibrary = nullptr;
        return;
    }
    if (FT_New_Face(gLibrary, path.c_str(), 0, &ftFace_) != 0) {
        std::fprintf(stderr, "[assetgen] cannot open font %s\n", path.c_str());
        ftFace_ = nullptr;
        return;
    }
    face_ = cairo_ft_font_face_create_for_ft_face(ftFace_, 0);
    // cairo may keep the face in its caches after we let go; it closes the FreeType face then.
    if (cairo_font_face_set_user_data(face_, &kFaceKey, ftFace_, doneFace) != CAIRO_STATUS_SUCCESS) {
        // The callback was not attached, so the FreeType face must be closed by hand, after the
        // cairo face that refers to it.
        cairo_font_face_destroy(face_);
        FT_Done_Face(ftFace_);
        face_ = nullptr;
        ftFace_ = nullptr;
        std::fprintf(stderr, "[assetgen] cannot use font %s\n", path.c_str());
    }
}

// Only the cairo reference is dropped. Calling FT_Done_Face here too would close the face twice.
FontFace::~FontFace() {
    if (face_) cairo_font_face_destroy(face_);
}

void FontFace::select(cairo_t* cr, double sizePx) const {
    cairo_set_font_face(cr, face_);
    cairo_set_font_size(cr, sizePx);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, opt);
    cairo_font_options_destroy(opt);
}

void FontFace::textPath(cairo_t* cr, const std::string& text, double x, double y, double sizePx) const {
    if (!face_) return;
    select(cr, sizePx);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
}

cairo_text_extents_t FontFace::measure(cairo_t* cr, const std::string& text, double sizePx) const {
    cairo_text_extents_t ext{};
    if (!face_) return ext;
    select(cr, sizePx);
    cairo_text_extents(cr, text.c_str(), &ext);
    return ext;
}

void FontFace::drawCentered(cairo_t* cr, const std::string& text, double cx, double cy, double sizePx) const {
    if (!face_) return;
    cairo_text_extents_t ext = measure(cr, text, sizePx);
    // Without this, a path left in the context would be filled along with the text.
    cairo_new_path(cr);
    // Bearings lead from the origin to the ink box. For cx = 48, bearing 2 and width 40 the origin
    // is 26, so the ink runs from 28 to 68.
    textPath(cr, text, cx - ext.x_bearing - ext.width / 2, cy - ext.y_bearing - ext.height / 2, sizePx);
    cairo_fill(cr);
}

void FontFace::shutdown() {
    // Cairo's caches go first, because dropping a cached face calls doneFace, which still needs
    // the library.
    cairo_debug_reset_static_data();
    if (gLibrary) {
        FT_Done_FreeType(gLibrary);
        gLibrary = nullptr;
    }
}

} // namespace assetgen
