// Feeds arbitrary bytes to the JPEG picture kind the classroom map is, the way a picture
// reaches it: loaded whole, its size read from the header, then decoded on first draw.
// libjpeg stops at a fault by calling the program's error handler; the picture must turn
// that into an EInvalidGraphic, never end the process and never jump over C++ clean-up
// (LeakSanitizer reports a decoder left behind by a jump).
#include "Exceptions.h"
#include "JPEGImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Decoding fills width x height pixels, so a header of a few bytes can ask for a second of
// work, a thousandfold slower search. Larger pictures are still read to their headers, and
// those beyond the picture's own limit still go through its refusal. Every path of the
// decoder's error handling is reached with small pictures.
constexpr std::int64_t kMaxDecodedPixels = std::int64_t{1} << 16;
constexpr std::int64_t kPictureLimit = std::int64_t{1} << 26;

[[noreturn]] void Violation(const char* what)
{
    std::fprintf(stderr, "jpeg-image-fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TJPEGImage picture;
    picture.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
    if (picture.Empty() != (size == 0))
        Violation("Empty() does not follow the bytes loaded");

    // The size comes from the header alone: a damaged header gives 0 x 0, never an error.
    const int width = picture.Width();
    const int height = picture.Height();
    if (width < 0 || height < 0 || width > 65535 || height > 65535)
        Violation("the header gives an impossible size");
    const std::int64_t pixels = std::int64_t{width} * height;
    if (pixels > kMaxDecodedPixels && pixels <= kPictureLimit)
        return 0;

    try {
        const Pixels& image = picture.Image();
        if (size == 0) {
            if (!image.Empty())
                Violation("an empty picture decoded to pixels");
            return 0;
        }
        // A decoded picture holds exactly its pixels, all opaque, and keeps the size its
        // header gave.
        if (image.Width != width || image.Height != height)
            Violation("the decoded size differs from the header's");
        if (image.Argb.size() != static_cast<std::size_t>(pixels))
            Violation("the decoded picture does not hold width x height pixels");
        for (std::uint32_t pixel : image.Argb)
            if ((pixel >> 24) != 0xFF)
                Violation("a decoded pixel is not opaque");
    } catch (const EInvalidGraphic&) {
        // A picture that failed once draws nothing later, without failing again (a second
        // failure escapes from here and stops the fuzzer).
        if (!picture.Image().Empty())
            Violation("a picture that failed to decode is not left empty");
    }
    // Anything else thrown escapes and stops the fuzzer.
    return 0;
}
