// Picture files made byte by byte for the tests, the fuzzers' seed corpora and the
// benchmarks: bitmap files described field by field (valid or damaged on purpose) and JPEG
// files encoded with libjpeg from given samples. Header-only, so that the fuzz and bench
// programs, which link no test library, can use it too.
#pragma once

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// jpeglib.h uses size_t and FILE without including their headers.
#include <jpeglib.h>

namespace picture_files {

using Bytes = std::vector<std::uint8_t>;

// --- Bitmap files ----------------------------------------------------------------------------

class ByteWriter {
public:
    ByteWriter& U8(unsigned v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    ByteWriter& U16(unsigned v) { return U8(v & 0xFF).U8(v >> 8 & 0xFF); }
    ByteWriter& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    ByteWriter& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    ByteWriter& Append(const Bytes& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    Bytes& Result() { return bytes_; }

private:
    Bytes bytes_;
};

enum : std::uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

// A bitmap file described field by field, set by name in a chain; the defaults make a valid
// 1x1 24-bit file apart from its pixel data.
struct BmpFile {
    std::string magic = "BM";
    std::uint32_t headerSize = 40;
    std::int64_t width = 1;   // 16 bits in the 12-byte header, else 32
    std::int64_t height = 1;  // negative: top-down
    unsigned planes = 1;
    unsigned bitCount = 24;
    std::uint32_t compression = BI_RGB;
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> colours;  // 0xRRGGBB, 3 bytes each in the 12-byte header, else 4
    // Red, green, blue (and alpha) masks: inside headers of 52 bytes and more, after a 40-byte one.
    std::vector<std::uint32_t> masks;
    Bytes gap;                             // unused bytes between the colour table and the pixels
    std::optional<std::uint32_t> offBits;  // default: where the pixels start
    Bytes pixels;
    std::optional<std::size_t> truncateTo;

    BmpFile& Magic(std::string m) {
        magic = std::move(m);
        return *this;
    }
    BmpFile& Header(std::uint32_t size) {
        headerSize = size;
        return *this;
    }
    BmpFile& Size(std::int64_t w, std::int64_t h) {
        width = w;
        height = h;
        return *this;
    }
    BmpFile& Planes(unsigned p) {
        planes = p;
        return *this;
    }
    BmpFile& Bits(unsigned bits, std::uint32_t compressedAs = BI_RGB) {
        bitCount = bits;
        compression = compressedAs;
        return *this;
    }
    BmpFile& ColoursUsed(std::uint32_t count) {
        coloursUsed = count;
        return *this;
    }
    BmpFile& Colours(std::vector<std::uint32_t> table) {
        colours = std::move(table);
        return *this;
    }
    BmpFile& Masks(std::vector<std::uint32_t> m) {
        masks = std::move(m);
        return *this;
    }
    BmpFile& Gap(Bytes g) {
        gap = std::move(g);
        return *this;
    }
    BmpFile& OffBits(std::uint32_t offset) {
        offBits = offset;
        return *this;
    }
    BmpFile& Data(Bytes p) {
        pixels = std::move(p);
        return *this;
    }
    BmpFile& TruncateTo(std::size_t size) {
        truncateTo = size;
        return *this;
    }
};

inline BmpFile Bmp() { return BmpFile{}; }

inline Bytes InfoHeader(const BmpFile& f) {
    ByteWriter w;
    if (f.headerSize == 12) {
        w.U32(12).U16(static_cast<unsigned>(f.width)).U16(static_cast<unsigned>(f.height));
        w.U16(f.planes).U16(f.bitCount);
        return w.Result();
    }
    w.U32(f.headerSize).I32(static_cast<std::int32_t>(f.width)).I32(static_cast<std::int32_t>(f.height));
    w.U16(f.planes).U16(f.bitCount).U32(f.compression);
    w.U32(0).U32(2835).U32(2835).U32(f.coloursUsed).U32(0);
    for (std::size_t i = 0; i < 4; ++i) w.U32(f.headerSize > 40 && i < f.masks.size() ? f.masks[i] : 0);
    // The rest of the longer headers (colour space, profile) stays zero; a header size too big
    // for any real header is written with just the longest real one behind it.
    Bytes header = w.Result();
    header.resize(std::min<std::uint32_t>(f.headerSize, 124), 0);
    return header;
}

inline Bytes Build(const BmpFile& f) {
    ByteWriter body;
    body.Append(InfoHeader(f));
    if (f.headerSize == 40)
        for (std::uint32_t mask : f.masks) body.U32(mask);
    for (std::uint32_t colour : f.colours) {
        body.U8(colour & 0xFF).U8(colour >> 8 & 0xFF).U8(colour >> 16 & 0xFF);
        if (f.headerSize != 12) body.U8(0xAA);  // the reserved byte, which must not turn into alpha
    }
    body.Append(f.gap);
    const auto pixelStart = static_cast<std::uint32_t>(14 + body.Result().size());

    ByteWriter file;
    file.U8(static_cast<unsigned char>(f.magic[0])).U8(static_cast<unsigned char>(f.magic[1]));
    file.U32(pixelStart + static_cast<std::uint32_t>(f.pixels.size())).U32(0);
    file.U32(f.offBits.value_or(pixelStart));
    file.Append(body.Result()).Append(f.pixels);
    Bytes bytes = file.Result();
    if (f.truncateTo) bytes.resize(*f.truncateTo);
    return bytes;
}

// An uncompressed 24-bit bottom-up bitmap; pixel(x, y) gives 0xRRGGBB, y counted from the
// top row. Its rows are padded to four bytes, as the format asks.
template <typename PixelAt>
Bytes Bitmap24(int width, int height, PixelAt pixel) {
    ByteWriter rows;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = pixel(x, y);
            rows.U8(rgb & 0xFF).U8(rgb >> 8 & 0xFF).U8(rgb >> 16 & 0xFF);
        }
        for (int pad = width * 3; pad % 4 != 0; ++pad) rows.U8(0);
    }
    return Build(Bmp().Size(width, height).Data(rows.Result()));
}

// --- JPEG files ----------------------------------------------------------------------------------

struct JpegSettings {
    int width = 16;
    int height = 16;
    int components = 3;  // 1: grayscale
    bool progressive = false;
    bool arithmetic = false;
    int restartRows = 0;
    int quality = 75;
    bool fullChroma = false;  // 4:4:4 instead of 4:2:0
};

namespace detail {
struct EncodeError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
extern "C" inline void PictureFilesOnEncodeError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<EncodeError*>(cinfo->err)->jump, 1);
}

// Nothing with a destructor is made between setjmp and a jump; the buffer is libjpeg's.
inline bool Encode(const JpegSettings& s, const JSAMPLE* samples, unsigned char** out, unsigned long* size) {
    jpeg_compress_struct cinfo;
    EncodeError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = PictureFilesOnEncodeError;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = static_cast<JDIMENSION>(s.width);
    cinfo.image_height = static_cast<JDIMENSION>(s.height);
    cinfo.input_components = s.components;
    cinfo.in_color_space = s.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, s.quality, TRUE);
    if (s.fullChroma && s.components == 3)
        for (int c = 0; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (s.progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = s.arithmetic ? TRUE : FALSE;
    cinfo.restart_in_rows = s.restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}
}  // namespace detail

// Encodes width x height x components samples, rows top first. Nothing when this libjpeg
// cannot write the kind asked for (arithmetic coding is optional in libjpeg builds).
inline std::optional<Bytes> EncodeJpeg(const JpegSettings& s, const std::vector<JSAMPLE>& samples) {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool written = detail::Encode(s, samples.data(), &buffer, &size);
    std::optional<Bytes> bytes;
    if (written) bytes = Bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

}  // namespace picture_files
