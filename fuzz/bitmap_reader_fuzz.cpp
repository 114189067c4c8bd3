// Feeds arbitrary bytes to the bitmap reader, as a damaged or hostile computer icon file would.
// The reader may only answer with a picture or one of the toolkit's errors; the sanitizers catch
// any read or write out of bounds and any undefined arithmetic on the way.
#include "BitmapReader.h"

#include "Exceptions.h"

#include <cstddef>
#include <cstdint>

namespace {

// A few bytes of compressed data may describe a bitmap of the full 64 Mi pixels; filling that
// much memory on every such input would slow the search a thousandfold (at a mebipixel it
// still ran at a tenth of the speed). Every side length is still allowed, so the size
// arithmetic meets its extremes, and the refusal of larger bitmaps is still taken.
constexpr BitmapLimits FuzzLimits{.MaxSide = DefaultBitmapLimits.MaxSide, .MaxPixels = std::int64_t{1} << 16};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const Pixels picture = ReadBitmap(data, size, FuzzLimits);
        // A picture must hold exactly its pixels, all opaque, within the limits.
        const auto count = static_cast<std::int64_t>(picture.Width) * picture.Height;
        if (picture.Width < 0 || picture.Height < 0 || picture.Width > FuzzLimits.MaxSide ||
            picture.Height > FuzzLimits.MaxSide || count > FuzzLimits.MaxPixels ||
            picture.Argb.size() != static_cast<std::size_t>(count))
            __builtin_trap();
        for (std::uint32_t pixel : picture.Argb)
            if ((pixel >> 24) != 0xFF)
                __builtin_trap();
    } catch (const EReadError&) {
    } catch (const EInvalidGraphic&) {
    } catch (const EOutOfResources&) {
    }
    // Anything else thrown (std::bad_alloc, another error kind) escapes and stops the fuzzer.
    return 0;
}
