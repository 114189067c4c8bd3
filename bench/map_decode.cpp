// Decodes one JPEG file once with the toolkit's decoder and exits: one run of it is the
// counterpart of one `djpeg` run on the same file (decode-vs-djpeg times both).
// With --buffer-only it reads only the picture's size and makes the buffer the decoder
// would keep the picture in, the way the decoder makes it, and decodes nothing.
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Exceptions.h"
#include "Graphics.h"

namespace {
volatile std::uint32_t gSink;

// The buffer as JPEGImage.cpp makes it: reserved, its pages put in at once, filled.
int BufferOnly(TJPEGImage& picture) {
    const std::size_t pixels = static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height());
    std::vector<std::uint32_t> buffer;
    buffer.reserve(pixels);
    const std::uintptr_t page = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(buffer.data()) + page - 1) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(buffer.data()) + pixels * sizeof(std::uint32_t);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    buffer.assign(pixels, 0);
    gSink = buffer[pixels / 2];
    return pixels > 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    const bool bufferOnly = argc == 3 && std::strcmp(argv[1], "--buffer-only") == 0;
    if (argc != 2 && !bufferOnly) {
        std::fprintf(stderr, "usage: map-decode [--buffer-only] FILE.jpg\n");
        return 2;
    }
    const char* name = argv[argc - 1];
    std::FILE* file = std::fopen(name, "rb");
    if (!file) {
        std::perror(name);
        return 2;
    }
    std::vector<std::uint8_t> bytes;
    unsigned char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    try {
        TJPEGImage picture;
        picture.LoadFromBytes(std::move(bytes));
        if (bufferOnly) return BufferOnly(picture);
        return picture.Image().Empty() ? 1 : 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
