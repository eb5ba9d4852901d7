/*
 * Compresses rows of samples into a JPEG in memory through libjpeg and, if asked, writes the
 * result to a file. Fatal library errors arrive through a callback that must not return, so it
 * jumps back into the encoder, which then gives an empty vector. The file writer takes that empty
 * vector as failure and creates no file.
 */
#include "support/jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// The manager must stay the first member: libjpeg hands back only a pointer to it, and Jump casts
// that to the whole struct.
struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void Jump(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorExit*>(cinfo->err)->jump, 1);
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(int width, int height,
                                     const std::vector<std::uint8_t>& samples,
                                     const JpegSettings& settings) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * settings.components;
    if (width <= 0 || height <= 0 || samples.size() < rowBytes * static_cast<std::size_t>(height))
        return {};
    jpeg_compress_struct cinfo;
    ErrorExit err;
    cinfo.err = jpeg_std_error(&err.manager);
    // Replaces the library's own handler, which would end the process.
    err.manager.error_exit = Jump;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = settings.components;
    cinfo.in_color_space = settings.components == 1   ? JCS_GRAYSCALE
                           : settings.components == 4 ? JCS_CMYK
                                                      : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality, sampling and
    // progression follow, or this call would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, settings.quality, TRUE);
    // Only the first component is sampled more finely by default, so setting it to 1x1 makes all
    // of them equal.
    if (settings.fullChroma)
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    if (settings.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The size is final only after finishing, and the bytes are copied out before the library's
    // buffer is freed.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

bool WriteJpeg(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& samples, const JpegSettings& settings) {
    const std::vector<std::uint8_t> bytes = EncodeJpeg(width, height, samples, settings);
    if (bytes.empty())
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first so that it happens even after a short write; it can also fail itself,
    // when buffered bytes cannot be written.
    return std::fclose(f) == 0 && written;
}
