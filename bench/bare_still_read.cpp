// The bare reads the whole-process benchmark (stepping.sh) compares the
// still-picture steps with, over the same files, into buffers reused from one
// file to the next:
//   bare_still_read jpeg FILE...  libjpeg-turbo's decode (blue-green-red rows)
//   bare_still_read bmp FILE...   one fread of the file and one memcpy of its
//                                 pixel rows into the picture buffer
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

bool DecodeJpeg(const char* path, std::vector<std::uint8_t>& picture) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const std::size_t row = static_cast<std::size_t>(cinfo.output_width) * 3;
    picture.resize(row * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        JDIMENSION count = cinfo.output_height - cinfo.output_scanline;
        if (count > 16)
            count = 16;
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

bool ReadBmp(const char* path, std::vector<std::uint8_t>& file,
             std::vector<std::uint8_t>& picture) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    file.resize(static_cast<std::size_t>(size));
    const bool ok = std::fread(file.data(), 1, file.size(), f) == file.size();
    std::fclose(f);
    if (!ok || size < 54)
        return false;
    std::uint32_t offset = 0;
    std::memcpy(&offset, file.data() + 10, 4);
    picture.resize(file.size() - offset);
    std::memcpy(picture.data(), file.data() + offset, picture.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const bool jpeg = std::strcmp(argv[1], "jpeg") == 0;
    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> picture;
    for (int i = 2; i < argc; ++i) {
        if (!(jpeg ? DecodeJpeg(argv[i], picture) : ReadBmp(argv[i], file, picture)))
            return 1;
    }
    return 0;
}
