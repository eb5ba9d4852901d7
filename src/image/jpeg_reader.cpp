// JPEG decoding with setjmp/longjmp error return. RunDecode, which calls
// setjmp, keeps all it changes in a context its caller owns, so nothing
// needed after a longjmp lives in its locals. The picture, the library's
// coefficient buffer and the scans' work (jpeg_work.h) are bounded before
// anything large is allocated.
#include "image/jpeg_reader.h"

#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// jpeglib.h needs stdio first.
#include <jpeglib.h>

#include "base/picture_budget.h"
#include "base/regular_file.h"
#include "image/jpeg_work.h"

namespace {

struct JpegErrorManager {
    jpeg_error_mgr pub;  // first: the library sees only this
    std::jmp_buf returnPoint;
    MessageSink* messages;
    int countedScan = 0;  // the last scan whose work was counted
    std::int64_t work = 0;
    // The text of the fatal error that ended the decode, "" when none did.
    char fatalText[JMSG_LENGTH_MAX];
};

void ShowLibraryMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    manager->messages->ShowMessage(text, MessageIcon::None, kJpegWarningCaption);
}

// Stops a decode whose scans, as the library reads them, go past the work
// bound: a progressive file may hold thousands of scans, each a pass over
// the blocks of its components.
void MonitorScans(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor)
        return;
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    if (d->input_scan_number == manager->countedScan)
        return;
    manager->countedScan = d->input_scan_number;
    std::int64_t blocks = 0;
    for (int i = 0; i < d->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
        const jpeg_component_info* c = d->cur_comp_info[i];
        if (c != nullptr)
            blocks += std::int64_t{c->width_in_blocks} * c->height_in_blocks;
    }
    manager->work += ScanWork(blocks);
    if (manager->work <= kJpegWorkLimit)
        return;
    manager->messages->ShowMessage(kJpegTooManyScans, MessageIcon::Stop, "");
    std::longjmp(manager->returnPoint, 1);
}

// The work of the file's scans, read from its markers; the file is put back
// at its start. A picture beyond the budget is left to the budget's check,
// which names its size.
bool WithinWorkBound(std::FILE* file) {
    JpegWorkCounter counter;
    std::uint8_t chunk[1 << 16];
    while (!counter.Done() && !counter.OverLimit()) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n == 0)
            break;
        counter.Feed(chunk, n);
    }
    std::rewind(file);
    return !counter.OverLimit() || !FitsPictureBudget(counter.Width(), counter.Height(), 3, 4);
}

// Bytes of the whole-image coefficient buffer the library keeps for a file
// read in several scans: 64 coefficients of 2 bytes per block of every
// component, rows and columns of blocks rounded up to the sampling factors.
std::int64_t CoefficientBufferBytes(const jpeg_decompress_struct& cinfo) {
    std::int64_t bytes = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        const std::int64_t h = c.h_samp_factor > 0 ? c.h_samp_factor : 1;
        const std::int64_t v = c.v_samp_factor > 0 ? c.v_samp_factor : 1;
        const std::int64_t columns = (c.width_in_blocks + h - 1) / h * h;
        const std::int64_t rows = (c.height_in_blocks + v - 1) / v * v;
        bytes += columns * rows * DCTSIZE2 * static_cast<std::int64_t>(sizeof(JCOEF));
    }
    return bytes;
}

bool FitsBudget(const jpeg_decompress_struct& cinfo) {
    if (!FitsPictureBudget(cinfo.image_width, cinfo.image_height, 3, 4))
        return false;
    const bool multiScan = cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
    return !multiScan || CoefficientBufferBytes(cinfo) <= kPictureBudgetBytes;
}

struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
    jpeg_progress_mgr progress;
    std::FILE* file = nullptr;
    PixelBlock block;
    int* width = nullptr;
    int* height = nullptr;
    bool dibLayout = false;
    RecycledPixels* recycled = nullptr;
    RowsArriving* arriving = nullptr;
};

// Decodes d->file into d->block. False after a fatal library error (the
// object is destroyed) or a failed allocation (message shown).
bool RunDecode(JpegDecode* d) {
    jpeg_decompress_struct* cinfo = &d->cinfo;
    if (setjmp(d->error.returnPoint)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_stdio_src(cinfo, d->file);
    jpeg_read_header(cinfo, TRUE);
    if (!FitsBudget(*cinfo)) {
        d->error.messages->ShowMessage(
            std::string(kJpegFilePrefix) +
                PictureTooLargeMessage(cinfo->image_width, cinfo->image_height),
            MessageIcon::Stop, "");
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    // The library's own memory (its coefficient buffer above all) is capped
    // at the budget, with room for its small working buffers; past that it
    // stops with a fatal error instead of allocating.
    cinfo->mem->max_memory_to_use = static_cast<long>(kPictureBudgetBytes + (32 << 20));
    d->progress.progress_monitor = MonitorScans;
    cinfo->progress = &d->progress;
    // The view's layout straight from the library: same samples as its RGB
    // output, in blue-green-red order.
    const bool direct = d->dibLayout && (cinfo->out_color_space == JCS_RGB ||
                                         cinfo->out_color_space == JCS_GRAYSCALE);
    if (direct)
        cinfo->out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(cinfo);

    const std::size_t w = cinfo->output_width;
    const std::size_t h = cinfo->output_height;
    d->block = d->recycled
                   ? d->recycled->Take(w * h * 3)
                   : PixelBlock(new (std::nothrow) std::uint8_t[w * h * 3 == 0 ? 1 : w * h * 3]);
    if (!d->block) {
        d->error.messages->ShowMessage(kJpegOutOfMemory, MessageIcon::Stop, "");
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    *d->width = static_cast<int>(w);
    *d->height = static_cast<int>(h);
    const int components = cinfo->out_color_components;
    if (components != 1 && components != 3)
        std::memset(d->block.get(), 0, w * h * 3);
    if (d->arriving != nullptr) {
        d->arriving->Begin(PictureRows{d->block.get(), static_cast<int>(w), static_cast<int>(h),
                                       static_cast<int>(w * 3), 0});
    }

    if (direct) {
        JSAMPROW rows[16];
        while (cinfo->output_scanline < cinfo->output_height) {
            const JDIMENSION first = cinfo->output_scanline;
            JDIMENSION count = cinfo->output_height - first;
            if (count > 16)
                count = 16;
            for (JDIMENSION i = 0; i < count; ++i) {
                rows[i] = d->block.get() + (h - 1 - (first + i)) * w * 3;
            }
            jpeg_read_scanlines(cinfo, rows, count);
            if (d->arriving != nullptr)
                d->arriving->Arrived(static_cast<int>(cinfo->output_scanline));
        }
    } else {
        JSAMPARRAY line = (*cinfo->mem->alloc_sarray)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
            cinfo->output_width * static_cast<JDIMENSION>(cinfo->output_components), 1);
        while (cinfo->output_scanline < cinfo->output_height) {
            jpeg_read_scanlines(cinfo, line, 1);
            const int r = static_cast<int>(cinfo->output_scanline) - 1;
            if (components == 3) {
                CopyRgbRow(line[0], static_cast<int>(w), d->block.get(), r);
            } else if (components == 1) {
                CopyGrayRowAsRgb(line[0], static_cast<int>(w), d->block.get(), r);
            }
            if (d->arriving != nullptr)
                d->arriving->Arrived(r + 1);
        }
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

PixelBlock Decode(const std::string& path, int& width, int& height, MessageSink& messages,
                  bool dibLayout, RecycledPixels* recycled, std::string* libraryError,
                  RowsArriving* arriving) {
    width = 0;
    height = 0;
    if (libraryError != nullptr)
        libraryError->clear();
    // Only a regular file: a pipe or a device would block or never end.
    std::FILE* file = OpenRegularFile(path, "rb");
    if (file == nullptr) {
        // kJpegCantOpenFormat filled with the path.
        messages.ShowMessage("JPEG :\nCan't open " + path + "\n", MessageIcon::None, "");
        return nullptr;
    }
    struct stat st;
    if (fstat(fileno(file), &st) == 0 && st.st_size > kJpegFileBudgetBytes) {
        messages.ShowMessage(kJpegFileTooLong, MessageIcon::Stop, "");
        std::fclose(file);
        return nullptr;
    }
    // A file whose scans would take too long is refused before decoding.
    if (!WithinWorkBound(file)) {
        messages.ShowMessage(kJpegTooManyScans, MessageIcon::Stop, "");
        std::fclose(file);
        return nullptr;
    }
    auto d = std::make_unique<JpegDecode>();
    std::memset(&d->cinfo, 0, sizeof d->cinfo);
    std::memset(&d->progress, 0, sizeof d->progress);
    d->cinfo.err = jpeg_std_error(&d->error.pub);
    d->error.pub.error_exit = JpegErrorExit;
    d->error.pub.output_message = ShowLibraryMessage;
    d->error.messages = &messages;
    d->error.fatalText[0] = '\0';
    d->file = file;
    d->width = &width;
    d->height = &height;
    d->dibLayout = dibLayout;
    d->recycled = recycled;
    d->arriving = arriving;
    const bool ok = RunDecode(d.get());
    if (arriving != nullptr)
        arriving->End(ok);  // before the rows are freed
    std::fclose(file);
    if (!ok) {
        if (libraryError != nullptr)
            *libraryError = d->error.fatalText;
        return nullptr;
    }
    return std::move(d->block);
}

}  // namespace

void JpegErrorExit(jpeg_common_struct* cinfo) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    // Kept for the caller, never shown here.
    (*cinfo->err->format_message)(cinfo, manager->fatalText);
    std::longjmp(manager->returnPoint, 1);
}

void CopyRgbRow(const std::uint8_t* row, int width, std::uint8_t* block, int r) {
    if (width <= 0)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::memcpy(block + static_cast<std::size_t>(r) * rowBytes, row, rowBytes);
}

void CopyGrayRowAsRgb(const std::uint8_t* row, int width, std::uint8_t* block, int r) {
    if (width <= 0)
        return;
    std::uint8_t* out = block + static_cast<std::size_t>(r) * static_cast<std::size_t>(width) * 3;
    for (int x = 0; x < width; ++x, out += 3) {
        out[0] = out[1] = out[2] = row[x];
    }
}

PixelBlock ReadJpeg(std::string path, int& width, int& height, MessageSink& messages) {
    return Decode(path, width, height, messages, false, nullptr, nullptr, nullptr);
}

PixelBlock ReadJpegAsDib(std::string path, int& width, int& height, MessageSink& messages,
                         RecycledPixels* recycled, std::string* libraryError,
                         RowsArriving* arriving) {
    return Decode(path, width, height, messages, true, recycled, libraryError, arriving);
}
