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

#include "bare_jpeg.h"

namespace {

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
        if (!(jpeg ? BareDecodeJpeg(argv[i], picture) : ReadBmp(argv[i], file, picture)))
            return 1;
    }
    return 0;
}
