/*
 * Decodes a JPEG straight into the caller's buffer, up to 16 rows a call, with row pointers that
 * already run bottom-up, so no separate flip is needed.
 */
#include "bare_jpeg.h"

#include <cstdio>

#include <jpeglib.h>

bool BareDecodeJpeg(const char* path, std::vector<std::uint8_t>& picture) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    // Set between these two calls: reading the header fills in a default colour space, and
    // starting the decompression fixes the output format.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const std::size_t row = static_cast<std::size_t>(cinfo.output_width) * 3;
    picture.resize(row * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        JDIMENSION count = cinfo.output_height - cinfo.output_scanline;
        if (count > 16)
            count = 16;
        // Of 1080 rows, scanline 0 lands in buffer row 1079 and scanline 1079 in row 0.
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] =
                picture.data() + (cinfo.output_height - 1 - (cinfo.output_scanline + i)) * row;
        jpeg_read_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return true;
}
