// Feeds arbitrary bytes to the bitmap reader, as a damaged or hostile computer icon file would,
// within the reader's own limits: the program reads the icon within those, so the fuzzer meets
// every picture size a user's file can ask for. The reader may only answer with a picture or
// one of the toolkit's errors, and its answer for the bytes it says it uses must be its answer
// for the whole input (the program reads a file no further); the sanitizers catch any read or
// write out of bounds and any undefined arithmetic on the way.
#include "BitmapReader.h"

#include "Exceptions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// The reader's answer: a picture, or the message of one of its errors.
struct Answer {
    std::optional<Pixels> picture;
    std::string error;
};

Answer Read(const std::uint8_t* data, std::size_t size) {
    try {
        return {ReadBitmap(data, size), {}};
    } catch (const EReadError& e) {
        return {std::nullopt, "read: " + e.Message};
    } catch (const EInvalidGraphic& e) {
        return {std::nullopt, "invalid: " + e.Message};
    } catch (const EOutOfResources& e) {
        return {std::nullopt, "resources: " + e.Message};
    }
    // Anything else thrown (std::bad_alloc, another error kind) escapes and stops the fuzzer.
}

// A picture must hold exactly its pixels, all opaque, within the limits.
void CheckPicture(const Pixels& picture) {
    const auto count = static_cast<std::int64_t>(picture.Width) * picture.Height;
    if (picture.Width < 0 || picture.Height < 0 || picture.Width > DefaultBitmapLimits.MaxSide ||
        picture.Height > DefaultBitmapLimits.MaxSide || count > DefaultBitmapLimits.MaxPixels ||
        picture.Argb.size() != static_cast<std::size_t>(count))
        __builtin_trap();
    for (std::uint32_t pixel : picture.Argb)
        if ((pixel >> 24) != 0xFF)
            __builtin_trap();
}

bool SameAnswer(const Answer& a, const Answer& b) {
    if (a.error != b.error || a.picture.has_value() != b.picture.has_value())
        return false;
    return !a.picture || (a.picture->Width == b.picture->Width && a.picture->Height == b.picture->Height &&
                          a.picture->Argb == b.picture->Argb);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Answer whole = Read(data, size);
    if (whole.picture)
        CheckPicture(*whole.picture);
    const std::uint64_t used = BitmapBytesUsed(data, std::min(size, BitmapHeadBytes));
    if (used < size && !SameAnswer(Read(data, static_cast<std::size_t>(used)), whole))
        __builtin_trap();
    return 0;
}
