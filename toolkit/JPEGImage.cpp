// TJPEGImage: the classroom map's picture kind, decoded with libjpeg directly.
#include <malloc.h>
#include <sys/mman.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

#include "Exceptions.h"
#include "Graphics.h"

namespace {

long gDecodeCount = 0;

// Has the kernel put in all pages of a fresh buffer at once, before the decoder writes it
// row by row. Taking them one page fault at a time is the most of a decode's cost where
// faults are dear (a virtual machine: 1.1 MB took 7 to 13 ms that way, 2 ms at once).
// Kernels before 5.14 refuse the request; the pages then come one fault at a time.
void PrefaultForWrite(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const std::uintptr_t page = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

// The memory a decode is about to fill (libjpeg's buffers, for a progressive picture the
// coefficients of every block until the last scan, then the kept picture) taken from the
// heap in one piece whose pages are put in at once, on a huge page where the system gives
// them. Page by page, fresh memory is most of a decode's cost where faults are dear (a
// virtual machine: the map's 2 MB took 6 ms one fault at a time, 3 ms asked for at once,
// 0.2 ms as one huge page). When the decode ends, large blocks go back to being mapped
// apart (DecodeDone). The memory libjpeg used is handed back to the system only when this
// object goes (once the frame with the picture's first drawing is out): handing it back
// cuts the huge page the kept picture lies on, and the picture's next read then pays over
// a millisecond, which the first frame must not wait for. Until then nothing is trimmed
// off the heap's top through the huge page either.
//
// The allocator hands out the top of the heap in address order, so the decode's memory is
// steered onto the huge-page boundary by a pad that holds the heap from the block's start
// to that boundary for as long as the decode runs. The pad is never written, so it costs
// address space only. Wherever the allocator places things otherwise, the decode is the
// same; only its pages come in more slowly.
class TMemoryAtOnce {
public:
    explicit TMemoryAtOnce(std::size_t bytes) {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
        constexpr std::size_t kMost = std::size_t{16} << 20;  // a larger picture is rare: no help
        if (bytes == 0 || bytes > kMost) return;
        // Thresholds above the block below, so that it and all the decode asks for come
        // from the heap.
        FActive = mallopt(M_MMAP_THRESHOLD, static_cast<int>(4 * kMost)) == 1 &&
                  mallopt(M_TRIM_THRESHOLD, static_cast<int>(8 * kMost)) == 1;
        if (!FActive) return;
        constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
        if (bytes < kHuge / 2) {
            // Too small to be worth a huge page: the block's pages alone, put in at once.
            if (void* block = std::malloc(bytes)) {
                PrefaultForWrite(block, bytes);
                std::free(block);
            }
            return;
        }
        const std::uintptr_t span = (bytes + kHuge - 1) & ~(kHuge - 1);
        void* block = std::malloc(span + 2 * kHuge);
        if (block == nullptr) return;
        const auto first = reinterpret_cast<std::uintptr_t>(block);
        std::uintptr_t start = (first + kHuge - 1) & ~(kHuge - 1);
        // A pad is a heap chunk of at least 32 bytes; the next boundary then.
        if (start - first < 64) start += kHuge;
#ifdef MADV_HUGEPAGE
        madvise(reinterpret_cast<void*>(start), span, MADV_HUGEPAGE);
#endif
        // From the page before the boundary: the first chunk's header lies just below it.
        PrefaultForWrite(reinterpret_cast<void*>(start - 4096), bytes + 4096);
        // The block shrinks in place to the pad, and the rest goes back to the heap from the
        // boundary on (freeing the block and asking for the pad again could serve the pad
        // from any free piece of the heap that fits). A chunk of N bytes serves a request of
        // N - 8 (its size word), so the chunk after the pad starts exactly at the boundary.
        FPad = std::realloc(block, start - first - sizeof(std::size_t));
        if (FPad == nullptr) {
            std::free(block);
        } else if (reinterpret_cast<std::uintptr_t>(FPad) != first) {
            // Moved by an allocator of another kind: the decode's memory then comes page by page.
            std::free(FPad);
            FPad = nullptr;
        }
#else
        (void)bytes;
#endif
    }
    void DecodeDone() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
        if (FActive) mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
#endif
    }
    ~TMemoryAtOnce() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
        if (!FActive) return;
        std::free(FPad);
        mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
        mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
        malloc_trim(0);
#endif
    }
    TMemoryAtOnce(const TMemoryAtOnce&) = delete;
    TMemoryAtOnce& operator=(const TMemoryAtOnce&) = delete;

private:
    static constexpr int kDefaultThreshold = 128 * 1024;  // glibc's own starting value
    bool FActive = false;
    void* FPad = nullptr;
};

// What a decode of this picture will fill: the picture, 4 bytes a pixel, and for a
// progressive one the coefficients of every block, 128 bytes each, plus room for
// libjpeg's smaller buffers.
std::size_t DecodeMemory(const jpeg_decompress_struct& cinfo) {
    std::size_t bytes = std::size_t{cinfo.image_width} * cinfo.image_height * 4;
    if (cinfo.progressive_mode) {
        for (int i = 0; i < cinfo.num_components; ++i) {
            const jpeg_component_info& c = cinfo.comp_info[i];
            const std::size_t across = (c.width_in_blocks + c.h_samp_factor) / c.h_samp_factor * c.h_samp_factor;
            const std::size_t down = (c.height_in_blocks + c.v_samp_factor) / c.v_samp_factor * c.v_samp_factor;
            bytes += across * down * sizeof(JBLOCK);
        }
    }
    return bytes + (std::size_t{64} << 10);
}

// libjpeg's default error handler ends the process. Ours jumps back to the decoder,
// which turns the failure into an error of the program.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void OnJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

extern "C" void OnJpegMessage(j_common_ptr, int) {}  // warnings are not shown to anyone

// The largest picture decoded: 64 Mi pixels, a 256 MiB image.
constexpr std::size_t kMaxPixels = std::size_t{1} << 26;
// Each scan of a progressive picture passes over the whole image, so a few kilobytes of
// scans could keep the decoder busy for minutes; real pictures have about ten.
constexpr int kMaxScans = 500;

extern "C" void OnJpegProgress(j_common_ptr cinfo) {
    auto* decoder = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decoder->input_scan_number <= kMaxScans) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, JMSG_LENGTH_MAX, "more than %d scans", kMaxScans);
    std::longjmp(err->jump, 1);
}

// Runs the decode between setjmp and longjmp. Nothing with a destructor is created
// inside this function after setjmp, so the jump skips no C++ clean-up; the output
// vector already exists and is only resized. Returns false with `message` filled on
// failure. When `header_only`, only the size is read, and `memory` (if given) tells what
// the whole decode will fill.
bool Decode(const std::vector<std::uint8_t>& data, Pixels& out, bool header_only, char* message,
            std::size_t* memory = nullptr) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    progress.progress_monitor = OnJpegProgress;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    err.pub.emit_message = OnJpegMessage;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (header_only) {
        out.Width = static_cast<int>(cinfo.image_width);
        out.Height = static_cast<int>(cinfo.image_height);
        if (memory != nullptr) *memory = DecodeMemory(cinfo);
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    // Refused on the header's word, before libjpeg makes its buffers: a progressive picture
    // keeps the whole image's coefficients, gigabytes for the largest size a header can give.
    if (std::size_t{cinfo.image_width} * cinfo.image_height > kMaxPixels) {
        std::snprintf(message, JMSG_LENGTH_MAX, "Out of system resources");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // One 32-bit word a pixel, as Pixels keeps them, with the alpha byte set opaque.
    cinfo.out_color_space = JCS_EXT_BGRA;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    jpeg_start_decompress(&cinfo);
    const std::size_t width = cinfo.output_width;
    const std::size_t height = cinfo.output_height;
    out.Argb.reserve(width * height);
    PrefaultForWrite(out.Argb.data(), width * height * sizeof(std::uint32_t));
    out.Argb.assign(width * height, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.Argb.data() + cinfo.output_scanline * width);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out.Width = static_cast<int>(width);
    out.Height = static_cast<int>(height);
    return true;
}

}  // namespace

void TJPEGImage::LoadFromBytes(std::vector<std::uint8_t> bytes) {
    FData = std::move(bytes);
    FImage = Pixels{};
    FDecoded = false;
    FWidth = FHeight = -1;
}

void TJPEGImage::ReadSize() const {
    if (FWidth >= 0) return;
    if (FDecoded) {
        FWidth = FImage.Width;
        FHeight = FImage.Height;
        return;
    }
    Pixels header;
    char message[JMSG_LENGTH_MAX];
    if (FData.empty() || !Decode(FData, header, true, message)) {
        FWidth = FHeight = 0;
        return;
    }
    FWidth = header.Width;
    FHeight = header.Height;
}

int TJPEGImage::Width() const { ReadSize(); return FWidth; }
int TJPEGImage::Height() const { ReadSize(); return FHeight; }

const Pixels& TJPEGImage::Image() {
    if (FDecoded || FData.empty()) return FImage;
    // Mark it decoded first: a damaged picture fails once, and later paints draw nothing
    // instead of raising the same error at every repaint.
    FDecoded = true;
    ++gDecodeCount;
    char message[JMSG_LENGTH_MAX];
    Pixels decoded;
    std::size_t memory = 0;
    if (!Decode(FData, decoded, true, message, &memory)) throw EInvalidGraphic(std::string("JPEG error: ") + message);
    auto prepared = std::make_shared<TMemoryAtOnce>(memory);
    if (!Decode(FData, decoded, false, message)) throw EInvalidGraphic(std::string("JPEG error: ") + message);
    prepared->DecodeDone();
    FDecodeMemory = std::move(prepared);
    FImage = std::move(decoded);
    FWidth = FImage.Width;
    FHeight = FImage.Height;
    return FImage;
}

std::shared_ptr<void> TJPEGImage::Drawn() { return std::move(FDecodeMemory); }

long TJPEGImage::DecodeCount() { return gDecodeCount; }
