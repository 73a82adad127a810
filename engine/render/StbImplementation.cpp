// The one translation unit that compiles stb_image and stb_image_write. Nothing else in the
// program may define STB_IMAGE_IMPLEMENTATION or STB_IMAGE_WRITE_IMPLEMENTATION.
#define STB_IMAGE_IMPLEMENTATION
// Pictures are PNG (resources, screenshots) or JPEG (downloaded pictures). The decoders of
// the other formats stay out: their bytes come from outside like any file, and some of them
// (16-bit PNM, for one) read past their buffers on short input.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop
