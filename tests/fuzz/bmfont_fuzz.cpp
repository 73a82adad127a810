// Hostile .fnt text through BMFont::createFromText: null or a font whose every glyph and
// kerning lookup is safe, with a page size and line height that are not negative.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/render/BMFont.h"
#include "tests/fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        qx::RefPtr<qx::BMFont> font = qx::BMFont::createFromText(text, fuzz::scratchFolder() + "/", "fuzz.fnt");
        if (font) {
            FUZZ_CHECK(font->getLineHeight() >= 0);
            FUZZ_CHECK(font->getPageSize().width >= 0 && font->getPageSize().height >= 0);
            for (char32_t c : {U'A', U' ', U'0', U'\0', char32_t(0x10FFFF), char32_t(0xFFFFFFFF)}) {
                if (const qx::BMFont::Glyph* g = font->getGlyph(c)) FUZZ_CHECK(g->width >= 0 && g->height >= 0);
                (void)font->getKerning(c, U'A');
            }
        }
    }
    qx::AutoreleasePool::drain();
    return 0;
}
