/*
 * Converts between surfaces of 0xRRGGBB pixels and PNG files through libpng, using a buffer of one
 * row. Both directions open the file, create the libpng structures, set the error return point and
 * then stream the rows from top to bottom. Failure is reported as false, and the file closes
 * itself on every return.
 */
#include "platform/host/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace host {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool writePng(const std::string& path, const win::Surface& s)
{
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so
    // later failures also end in this cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(s.width) * 3);
    for (int y = 0; y < s.height; ++y) {
        const uint32_t* src = s.row(y);
        for (int x = 0; x < s.width; ++x) {
            // Pixel 0x123456 becomes the bytes 12, 34, 56; the casts drop the higher bits.
            row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(src[x] >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool readPng(const std::string& path, win::Surface& s)
{
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f.get());
    png_read_info(png, info);
    // Palette, low-depth, 16-bit, alpha and grey images are all brought to three 8-bit samples per
    // pixel. png_read_update_info must follow, so that the row size below reflects these
    // conversions.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    const int w = static_cast<int>(png_get_image_width(png, info));
    const int h = static_cast<int>(png_get_image_height(png, info));
    // png_read_row fills a whole converted row, so its size must equal the buffer's: 640 pixels
    // need exactly 1920 bytes.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || png_get_rowbytes(png, info) != static_cast<size_t>(w) * 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    s.resize(w, h);
    std::vector<png_byte> row(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < w; ++x)
            s.row(y)[x] = (static_cast<uint32_t>(row[static_cast<size_t>(x) * 3]) << 16) |
                          (static_cast<uint32_t>(row[static_cast<size_t>(x) * 3 + 1]) << 8) | row[static_cast<size_t>(x) * 3 + 2];
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace host
