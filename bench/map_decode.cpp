// Decodes one JPEG file once with the toolkit's decoder and exits: one run of it is the
// counterpart of one `djpeg` run on the same file (decode-vs-djpeg times both).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Exceptions.h"
#include "JPEGImage.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: map-decode FILE.jpg\n");
        return 2;
    }
    const char* name = argv[1];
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
        return picture.Image().Empty() ? 1 : 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
