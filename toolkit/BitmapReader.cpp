#include "BitmapReader.h"

#include "Exceptions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>

// Layout of a bitmap file, in the order it is read:
//   file header (14 bytes: "BM", file size, reserved, offset of the pixel data)
//   info header (its first 4 bytes give its size, and so its kind)
//   three colour masks, only after a 40-byte header with BI_BITFIELDS
//   colour table (3-byte entries after the 12-byte OS/2 header, 4-byte entries otherwise)
//   pixel data, at the offset from the file header; rows padded to 4 bytes, bottom row first
//   unless the height is negative
// All sizes below are computed in 64 bits from values already checked against the limits, and
// every read goes through the cursor, which refuses to pass the end of the file.

namespace {

[[noreturn]] void ThrowReadError() { throw EReadError("Stream read error"); }
[[noreturn]] void ThrowNotValid() { throw EInvalidGraphic("Bitmap image is not valid"); }
[[noreturn]] void ThrowTooLarge() { throw EOutOfResources("Out of system resources"); }

constexpr std::uint32_t Black = 0xFF000000u;

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;  // OS/2 1.x: 16-bit sizes, 3-byte colours
constexpr std::uint32_t InfoHeaderSize = 40;  // Windows 3
constexpr std::uint32_t V2HeaderSize = 52;    // adds the red, green and blue masks
constexpr std::uint32_t V3HeaderSize = 56;    // adds the alpha mask
constexpr std::uint32_t Os2HeaderSize = 64;   // OS/2 2.x: the first 40 bytes as Windows 3
constexpr std::uint32_t V4HeaderSize = 108;
constexpr std::uint32_t V5HeaderSize = 124;

enum CompressionKind : std::uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

// A read position in the file that throws the stream error instead of passing the end.
class ByteCursor {
public:
    ByteCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ == size_; }
    const std::uint8_t* Here() const { return data_ + pos_; }

    void Need(std::uint64_t count) const {
        if (count > Remaining()) ThrowReadError();
    }
    void Skip(std::uint64_t count) {
        Need(count);
        pos_ += static_cast<std::size_t>(count);
    }
    std::uint8_t U8() {
        Need(1);
        return data_[pos_++];
    }
    std::uint16_t U16() {
        Need(2);
        const auto value = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return value;
    }
    std::uint32_t U32() {
        const std::uint32_t low = U16();
        return low | static_cast<std::uint32_t>(U16()) << 16;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// One colour channel of a 16- or 32-bit pixel: where its bits are and how many there are.
struct Channel {
    unsigned Shift = 0;
    std::uint32_t Max = 0;  // the channel's largest value: 2^bits - 1

    static Channel FromMask(std::uint32_t mask) {
        const auto shift = static_cast<unsigned>(std::countr_zero(mask));
        return Channel{shift, mask >> shift};
    }
    // Spreads the channel over 0..255 with rounding, so a 5-bit 31 becomes 255, not 248.
    std::uint32_t Scaled(std::uint32_t pixel) const {
        const std::uint64_t value = (pixel >> Shift) & Max;
        return static_cast<std::uint32_t>((value * 255 + Max / 2) / Max);
    }
};

struct BitmapInfo {
    std::uint32_t HeaderSize = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;  // the file's height; negative for top-down rows
    unsigned Planes = 0;
    unsigned BitCount = 0;
    std::uint32_t Compression = Rgb;
    std::uint32_t ColoursUsed = 0;
    std::array<std::uint32_t, 3> Masks{};  // red, green, blue, when the header holds them

    bool IsCore() const { return HeaderSize == CoreHeaderSize; }
    bool IsRle() const { return Compression == Rle8 || Compression == Rle4; }
    bool TopDown() const { return Height < 0; }
    std::int64_t Rows() const { return Height < 0 ? -Height : Height; }
};

bool IsKnownHeaderSize(std::uint32_t size) {
    switch (size) {
    case CoreHeaderSize:
    case InfoHeaderSize:
    case V2HeaderSize:
    case V3HeaderSize:
    case Os2HeaderSize:
    case V4HeaderSize:
    case V5HeaderSize: return true;
    default: return false;
    }
}

// Reads the info header of any known size and leaves the cursor just after it.
BitmapInfo ReadInfoHeader(ByteCursor& in) {
    BitmapInfo info;
    info.HeaderSize = in.U32();
    if (!IsKnownHeaderSize(info.HeaderSize)) ThrowNotValid();
    in.Need(info.HeaderSize - 4);
    const std::size_t end = in.Position() + (info.HeaderSize - 4);
    if (info.IsCore()) {
        info.Width = in.U16();
        info.Height = in.U16();
        info.Planes = in.U16();
        info.BitCount = in.U16();
    } else {
        info.Width = in.I32();
        info.Height = in.I32();
        info.Planes = in.U16();
        info.BitCount = in.U16();
        info.Compression = in.U32();
        in.Skip(12);  // image size (only a hint), horizontal and vertical resolution
        info.ColoursUsed = in.U32();
        in.Skip(4);  // important colours
        // The OS/2 2.x header has other fields where later Windows headers keep the masks.
        if (info.HeaderSize >= V2HeaderSize && info.HeaderSize != Os2HeaderSize)
            info.Masks = {in.U32(), in.U32(), in.U32()};
    }
    in.Skip(end - in.Position());
    return info;
}

bool CompressionFitsBitCount(const BitmapInfo& info) {
    switch (info.Compression) {
    case Rgb: return true;
    case Rle8: return info.BitCount == 8;
    case Rle4: return info.BitCount == 4;
    case BitFields:
        // OS/2 2.x uses the number 3 for its Huffman compression, which is not supported.
        return info.HeaderSize != Os2HeaderSize && (info.BitCount == 16 || info.BitCount == 32);
    default: return false;
    }
}

// The OS/2 1.x header knows only 1, 4, 8 and 24 bits a pixel.
bool BitCountSupported(const BitmapInfo& info) {
    switch (info.BitCount) {
    case 1:
    case 4:
    case 8:
    case 24: return true;
    case 16:
    case 32: return !info.IsCore();
    default: return false;
    }
}

// An indexed bitmap has at most one colour for each index. Deeper bitmaps may carry a table
// for palette displays, which is never longer than a palette: more is a damaged header.
std::uint32_t MaxColourTableEntries(unsigned bitCount) { return bitCount <= 8 ? 1u << bitCount : 256u; }

void ValidateInfoHeader(const BitmapInfo& info) {
    // The smallest height cannot be turned into a row count of the same type.
    if (info.Width <= 0 || info.Height == 0 || info.Height == std::numeric_limits<std::int32_t>::min()) ThrowNotValid();
    if (info.Planes != 1 || !BitCountSupported(info) || !CompressionFitsBitCount(info)) ThrowNotValid();
    // Compressed rows can only be stored bottom-up.
    if (info.TopDown() && info.IsRle()) ThrowNotValid();
    if (info.ColoursUsed > MaxColourTableEntries(info.BitCount)) ThrowNotValid();
}

void CheckWithinLimits(const BitmapInfo& info, const BitmapLimits& limits) {
    const std::int64_t maxSide = std::min(limits.MaxSide, DefaultBitmapLimits.MaxSide);
    if (info.Width > maxSide || info.Rows() > maxSide) ThrowTooLarge();
    if (info.Width * info.Rows() > std::min(limits.MaxPixels, DefaultBitmapLimits.MaxPixels)) ThrowTooLarge();
}

bool IsContiguous(std::uint32_t mask) {
    const std::uint32_t bits = mask >> std::countr_zero(mask);
    return (bits & (bits + 1)) == 0;
}

// Each mask must be one unbroken, non-empty run of bits inside the pixel, apart from the others.
void ValidateMasks(const std::array<std::uint32_t, 3>& masks, unsigned bitCount) {
    const std::uint32_t pixelBits = bitCount == 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1;
    for (std::uint32_t mask : masks) {
        if (mask == 0 || (mask & ~pixelBits) != 0 || !IsContiguous(mask)) ThrowNotValid();
    }
    if ((masks[0] & masks[1]) != 0 || (masks[0] & masks[2]) != 0 || (masks[1] & masks[2]) != 0) ThrowNotValid();
}

// The masks that describe the pixel: the file's own for BI_BITFIELDS, else the fixed layouts
// (5-5-5 for 16 bits, 8-8-8 for 32 bits; the top bits are unused).
std::array<Channel, 3> ReadChannels(ByteCursor& in, const BitmapInfo& info) {
    std::array<std::uint32_t, 3> masks = {0x7C00u, 0x03E0u, 0x001Fu};
    if (info.BitCount == 32) masks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    if (info.Compression == BitFields) {
        masks = info.Masks;
        if (info.HeaderSize == InfoHeaderSize) masks = {in.U32(), in.U32(), in.U32()};
        ValidateMasks(masks, info.BitCount);
    }
    return {Channel::FromMask(masks[0]), Channel::FromMask(masks[1]), Channel::FromMask(masks[2])};
}

std::uint32_t Opaque(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return Black | red << 16 | green << 8 | blue;
}

// Indices past the file's table meet the black that fills the rest of the array, so no index
// can read outside it.
using Palette = std::array<std::uint32_t, 256>;

Palette ReadColourTable(ByteCursor& in, const BitmapInfo& info) {
    Palette palette;
    palette.fill(Black);
    std::uint32_t count = info.ColoursUsed;
    if (count == 0 && info.BitCount <= 8) count = 1u << info.BitCount;
    // Deeper bitmaps fill the table too, but never look a colour up in it.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t blue = in.U8();
        const std::uint8_t green = in.U8();
        const std::uint8_t red = in.U8();
        if (!info.IsCore()) in.Skip(1);
        palette[i] = Opaque(red, green, blue);
    }
    return palette;
}

// Where the pixel data starts. An offset of 0 is taken to mean "right after the colour table",
// as some writers leave it; any other offset must lie past the headers, inside the file and
// no further into it than pixel data may start.
std::size_t PixelDataOffset(std::uint32_t offBits, std::size_t headersEnd, std::size_t tableEnd, std::size_t fileSize) {
    if (offBits == 0) return tableEnd;
    if (offBits < headersEnd || offBits > fileSize || offBits > MaxPixelDataOffset) ThrowNotValid();
    return offBits;
}

class PixelRowDecoder {
public:
    PixelRowDecoder(const BitmapInfo& info, const Palette& palette, const std::array<Channel, 3>& channels)
        : bitCount_(info.BitCount), palette_(palette), channels_(channels) {}

    void Decode(const std::uint8_t* row, std::uint32_t* out, std::int64_t width) const {
        for (std::int64_t x = 0; x < width; ++x) out[x] = PixelAt(row, static_cast<std::size_t>(x));
    }

private:
    std::uint32_t PixelAt(const std::uint8_t* row, std::size_t x) const {
        switch (bitCount_) {
        case 1: return palette_[(row[x / 8] >> (7 - x % 8)) & 1];
        case 4: return palette_[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F];
        case 8: return palette_[row[x]];
        case 16: return FromWord(static_cast<std::uint32_t>(row[2 * x] | row[2 * x + 1] << 8));
        case 24: return Opaque(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        default: {
            const std::uint8_t* p = row + 4 * x;
            return FromWord(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        }
        }
    }
    std::uint32_t FromWord(std::uint32_t pixel) const {
        return Opaque(channels_[0].Scaled(pixel), channels_[1].Scaled(pixel), channels_[2].Scaled(pixel));
    }

    unsigned bitCount_;
    const Palette& palette_;
    const std::array<Channel, 3>& channels_;
};

std::uint64_t RowStride(const BitmapInfo& info) {
    return (static_cast<std::uint64_t>(info.Width) * info.BitCount + 31) / 32 * 4;
}

// The caller has made sure that all rows are in the file.
void DecodeUncompressed(ByteCursor& in, const BitmapInfo& info, const PixelRowDecoder& decoder, Pixels& out) {
    const std::int64_t rows = info.Rows();
    const std::uint64_t stride = RowStride(info);
    for (std::int64_t row = 0; row < rows; ++row) {
        const std::int64_t y = info.TopDown() ? row : rows - 1 - row;
        decoder.Decode(in.Here(), &out.Argb[static_cast<std::size_t>(y * info.Width)], info.Width);
        in.Skip(stride);
    }
}

// Run-length compressed data (8 or 4 bits a pixel), read as pairs of bytes:
//   n, c       a run of n pixels of index c (4 bits: the two nibbles of c in turn)
//   0, 0       end of the row
//   0, 1       end of the bitmap
//   0, 2, x, y move right x pixels and up y rows
//   0, n       n indices follow as they are, padded to an even number of bytes
// Pixels never written stay black. Data that stops between pairs ends the picture early, as
// many writers leave out the end marker; data that stops inside one is a read error. A run or
// move that leaves its row, or pixels past the top row, make the picture invalid.
class RleDecoder {
public:
    RleDecoder(const BitmapInfo& info, const Palette& palette, Pixels& out)
        : fourBits_(info.Compression == Rle4), width_(info.Width), rows_(info.Rows()), palette_(palette), out_(out) {}

    void Decode(ByteCursor& in) {
        while (!in.AtEnd()) {
            const std::uint8_t count = in.U8();
            const std::uint8_t value = in.U8();
            if (count > 0) {
                Run(count, value);
                continue;
            }
            switch (value) {
            case 0:
                x_ = 0;
                ++row_;
                break;
            case 1: return;
            case 2: {
                const std::uint8_t right = in.U8();
                Move(right, in.U8());
                break;
            }
            default: Absolute(in, value); break;
            }
        }
    }

private:
    void Run(unsigned count, std::uint8_t value) {
        std::uint32_t* out = Claim(count);
        for (unsigned i = 0; i < count; ++i)
            out[i] = palette_[fourBits_ ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value];
    }

    void Absolute(ByteCursor& in, unsigned count) {
        const unsigned bytes = fourBits_ ? (count + 1) / 2 : count;
        std::uint32_t* out = Claim(count);
        in.Need(bytes);
        const std::uint8_t* data = in.Here();
        for (unsigned i = 0; i < count; ++i)
            out[i] = palette_[fourBits_ ? (data[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0x0F : data[i]];
        in.Skip(bytes);
        // The pad byte is dropped when the file ends right before it.
        if (bytes % 2 != 0 && !in.AtEnd()) in.Skip(1);
    }

    void Move(unsigned right, unsigned up) {
        x_ += right;
        row_ += up;
        if (x_ > width_ || row_ > rows_) ThrowNotValid();
    }

    // The next count pixels of the current row, which must all lie inside the picture.
    std::uint32_t* Claim(unsigned count) {
        if (row_ >= rows_ || count > width_ - x_) ThrowNotValid();
        const std::int64_t y = rows_ - 1 - row_;
        std::uint32_t* pixels = &out_.Argb[static_cast<std::size_t>(y * width_ + x_)];
        x_ += count;
        return pixels;
    }

    bool fourBits_;
    std::int64_t width_;
    std::int64_t rows_;
    const Palette& palette_;
    Pixels& out_;
    std::int64_t x_ = 0;
    std::int64_t row_ = 0;  // counted from the bottom row
};

// The picture to decode into, within the limits already checked.
Pixels BlackPicture(const BitmapInfo& info) {
    Pixels picture;
    picture.Width = static_cast<int>(info.Width);
    picture.Height = static_cast<int>(info.Rows());
    picture.Argb.assign(static_cast<std::size_t>(info.Width * info.Rows()), Black);
    return picture;
}

// Everything before the pixel data, read and checked: what decides how much of the file the
// pixels may take.
struct BitmapHeaders {
    BitmapInfo Info;
    std::array<Channel, 3> Channels;
    Palette Colours;
    std::uint32_t OffBits = 0;
    std::size_t HeadersEnd = 0;  // after the info header and any masks
    std::size_t TableEnd = 0;    // after the colour table
};

BitmapHeaders ReadHeaders(const std::uint8_t* data, std::size_t size, const BitmapLimits& limits) {
    BitmapHeaders headers;
    ByteCursor in(data, size);
    in.Need(FileHeaderSize);
    if (in.U8() != 'B' || in.U8() != 'M') ThrowNotValid();
    in.Skip(8);  // file size (often wrong) and two reserved words
    headers.OffBits = in.U32();

    headers.Info = ReadInfoHeader(in);
    ValidateInfoHeader(headers.Info);
    headers.Channels = ReadChannels(in, headers.Info);
    CheckWithinLimits(headers.Info, limits);
    headers.HeadersEnd = in.Position();
    headers.Colours = ReadColourTable(in, headers.Info);
    headers.TableEnd = in.Position();
    return headers;
}

// The most bytes the pixels of this bitmap can take. Compressed data writes at least one
// pixel for every two bytes, and a move skips at least one pixel for every four, so data
// longer than four bytes a pixel, an end of row for every row and an end of bitmap can only
// hold moves and row ends that change nothing.
std::uint64_t PixelDataBound(const BitmapInfo& info) {
    const auto rows = static_cast<std::uint64_t>(info.Rows());
    if (!info.IsRle()) return RowStride(info) * rows;
    return 4 * static_cast<std::uint64_t>(info.Width) * rows + 2 * rows + 2;
}

// Where in the file the reader stops looking: after the colour table, and after all the
// pixel data the bitmap can take from where they start.
std::uint64_t BitmapEnd(const BitmapHeaders& headers) {
    const std::uint64_t start = headers.OffBits == 0 ? headers.TableEnd : headers.OffBits;
    return std::max<std::uint64_t>(headers.TableEnd, start + PixelDataBound(headers.Info));
}

}  // namespace

Pixels ReadBitmap(const std::uint8_t* data, std::size_t size) { return ReadBitmap(data, size, DefaultBitmapLimits); }

Pixels ReadBitmap(const std::uint8_t* data, std::size_t size, const BitmapLimits& limits) {
    if (size == 0) return Pixels{};
    const BitmapHeaders headers = ReadHeaders(data, size, limits);
    const BitmapInfo& info = headers.Info;
    // Nothing past the bitmap's end is looked at, so a caller may leave it unread.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, BitmapEnd(headers)));
    ByteCursor pixelData(data, size);
    pixelData.Skip(PixelDataOffset(headers.OffBits, headers.HeadersEnd, headers.TableEnd, size));

    // Uncompressed rows are all checked for before the picture is made, so a short file that
    // claims a large bitmap costs no memory.
    if (!info.IsRle()) pixelData.Need(RowStride(info) * static_cast<std::uint64_t>(info.Rows()));

    Pixels out = BlackPicture(info);
    if (info.IsRle())
        RleDecoder(info, headers.Colours, out).Decode(pixelData);
    else
        DecodeUncompressed(pixelData, info, PixelRowDecoder(info, headers.Colours, headers.Channels), out);
    return out;
}

std::uint64_t BitmapBytesUsed(const std::uint8_t* head, std::size_t size) {
    try {
        const BitmapHeaders headers = ReadHeaders(head, size, DefaultBitmapLimits);
        // Pixel data said to start past the furthest place they may start: the head already
        // holds the refusal.
        if (headers.OffBits > MaxPixelDataOffset) return size;
        return BitmapEnd(headers);
    } catch (const EReadError&) {
    } catch (const EInvalidGraphic&) {
    } catch (const EOutOfResources&) {
    }
    // Headers the reader refuses: its answer is in the head.
    return size;
}
