#include "JPEGImage.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "Exceptions.h"

namespace {

long gDecodeCount = 0;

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

// Reads the header and, unless `header_only`, decodes the whole picture into `out`, between
// setjmp and longjmp. Nothing with a destructor is created inside this function after
// setjmp, so the jump skips no C++ clean-up; the output vector already exists and is only
// resized. Returns false with `message` filled on failure.
bool Decode(const std::vector<std::uint8_t>& data, Pixels& out, bool header_only, char* message) {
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

int TJPEGImage::Width() const {
    ReadSize();
    return FWidth;
}
int TJPEGImage::Height() const {
    ReadSize();
    return FHeight;
}

const Pixels& TJPEGImage::Image() {
    if (FDecoded || FData.empty()) return FImage;
    // Marked decoded first: a damaged picture fails once, and later paints draw nothing
    // instead of raising the same error at every repaint.
    FDecoded = true;
    ++gDecodeCount;
    char message[JMSG_LENGTH_MAX];
    if (!Decode(FData, FImage, false, message)) {
        FImage = Pixels{};
        throw EInvalidGraphic(std::string("JPEG error: ") + message);
    }
    FWidth = FImage.Width;
    FHeight = FImage.Height;
    return FImage;
}

long TJPEGImage::DecodeCount() { return gDecodeCount; }
