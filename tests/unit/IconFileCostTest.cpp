// What an icon file may cost. A file far larger than any bitmap the reader accepts, or one
// that grows while it is read, is read no further than its picture can use: the add gives the
// answer the file's start decides at once. The sparse files here are far larger than the
// machine's memory, so a reader that tried to hold them whole could not give that answer. And
// a small compressed file can hold a large picture: the computers added from it hold that
// picture once between them.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PictureFiles.h"
#include "ProgramFixture.h"

namespace classroom_test {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kTebibyte = std::uintmax_t{1} << 40;

// Appends zeros to a file from another thread until it is destroyed (or the file reaches a
// size that keeps the disk safe), so that the file grows all the while an add reads it.
class GrowingFile {
public:
    explicit GrowingFile(const fs::path& file) : FWriter([this, file] { Grow(file); }) {
        while (!FStarted) std::this_thread::yield();
    }
    ~GrowingFile() {
        FStop = true;
        FWriter.join();
    }
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;

private:
    void Grow(const fs::path& file) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        const std::vector<char> zeros(1 << 16, 0);
        std::uintmax_t written = 0;
        while (fd >= 0 && !FStop && written < (std::uintmax_t{256} << 20)) {
            const ssize_t n = ::write(fd, zeros.data(), zeros.size());
            if (n <= 0) break;
            written += static_cast<std::uintmax_t>(n);
            FStarted = true;
        }
        FStarted = true;  // also when the file could not be written: the add must not wait
        if (fd >= 0) ::close(fd);
    }

    std::atomic<bool> FStop{false};
    std::atomic<bool> FStarted{false};
    std::thread FWriter;
};

struct HugeFileRow {
    const char* name;
    // Puts the file in place; what it returns lives as long as the add (a writer, say).
    std::function<std::shared_ptr<void>(const fs::path& file, const Bytes& sample)> make;
    std::string error;  // the message the add ends with; empty: the sample's picture is shown
    friend void PrintTo(const HugeFileRow& row, std::ostream* out) { *out << row.name; }
};

void WriteBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The bytes, then nothing but a hole up to the size: no disk is used for it.
std::shared_ptr<void> Sparse(const fs::path& file, const Bytes& start, std::uintmax_t size) {
    WriteBytes(file, start);
    fs::resize_file(file, size);
    return nullptr;
}

class HugeIconFile : public ProgramTest, public testing::WithParamInterface<HugeFileRow> {};

TEST_P(HugeIconFile, IsAnsweredFromWhatItsPictureCanUse) {
    const HugeFileRow& row = GetParam();
    RemoveIconFile();
    const std::shared_ptr<void> keep = row.make(IconFile(), SampleIcon());

    const DialogLog log = Add({Ok("PC01"), Ok("10"), Ok("100")});
    EXPECT_TRUE(log.problems.empty());
    if (!row.error.empty()) {
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].text, row.error);
        EXPECT_TRUE(Computers().empty()) << "a failed add left a computer behind";
        return;
    }
    ASSERT_TRUE(log.errors.empty()) << log.errors[0].text;
    const Computer c = Find("PC01");
    ASSERT_NE(c.icon, nullptr);
    ASSERT_NE(c.icon->Picture()->Graphic(), nullptr);
    const Pixels& shown = c.icon->Picture()->Graphic()->Image();
    ASSERT_EQ(shown.Width, kSampleIconWidth);
    ASSERT_EQ(shown.Height, kSampleIconHeight);
    for (int y = 0; y < kSampleIconHeight; ++y)
        for (int x = 0; x < kSampleIconWidth; ++x) EXPECT_EQ(shown.At(x, y), SampleIconPixel(x, y));
}

const std::string kNotValid = "Bitmap image is not valid.";

INSTANTIATE_TEST_SUITE_P(
    Files, HugeIconFile,
    testing::Values(
        HugeFileRow{"a_tebibyte_of_nothing", [](const fs::path& f, const Bytes&) { return Sparse(f, {}, kTebibyte); },
                    kNotValid},
        HugeFileRow{"a_bitmap_then_a_tebibyte_of_nothing",
                    [](const fs::path& f, const Bytes& sample) { return Sparse(f, sample, kTebibyte); }, ""},
        HugeFileRow{"a_header_beyond_the_limits_then_a_tebibyte",
                    [](const fs::path& f, const Bytes&) {
                        return Sparse(f, picture_files::Build(picture_files::Bmp().Size(65535, 65535)), kTebibyte);
                    },
                    "Out of system resources."},
        HugeFileRow{"pixels_said_to_start_4_gib_into_a_file_of_5",
                    [](const fs::path& f, const Bytes&) {
                        return Sparse(f, picture_files::Build(picture_files::Bmp().OffBits(0xFFFFFF00)), 5ull << 30);
                    },
                    kNotValid},
        HugeFileRow{"zeros_growing_while_read",
                    [](const fs::path& f, const Bytes&) -> std::shared_ptr<void> {
                        WriteBytes(f, {});
                        return std::make_shared<GrowingFile>(f);
                    },
                    kNotValid},
        HugeFileRow{"a_bitmap_growing_while_read",
                    [](const fs::path& f, const Bytes& sample) -> std::shared_ptr<void> {
                        WriteBytes(f, sample);
                        return std::make_shared<GrowingFile>(f);
                    },
                    ""},
        HugeFileRow{"a_fifo",
                    [](const fs::path& f, const Bytes&) -> std::shared_ptr<void> {
                        EXPECT_EQ(::mkfifo(f.c_str(), 0600), 0);
                        return nullptr;
                    },
                    "Cannot open file D:/Project/icon/AddPc.bmp."},
        HugeFileRow{"a_link_to_an_endless_device",
                    [](const fs::path& f, const Bytes&) -> std::shared_ptr<void> {
                        fs::create_symlink("/dev/zero", f);
                        return nullptr;
                    },
                    "Cannot open file D:/Project/icon/AddPc.bmp."}),
    RowName<HugeFileRow>);

#ifndef __has_feature
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
constexpr bool kHeapIsTheSanitizers = true;
#else
constexpr bool kHeapIsTheSanitizers = false;
#endif

// Bytes the program holds from the allocator, large blocks (which it maps apart) included.
long HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

class CompressedIconFile : public ProgramTest {
protected:
    // A square 8-bit RLE bitmap of two colours: one pixel of `colour` at the bottom left, then
    // the end of the bitmap, so every other pixel stays black.
    static Bytes OnePixelOf(std::uint32_t colour, int side) {
        using namespace picture_files;
        return Build(
            Bmp().Size(side, side).Bits(8, BI_RLE8).ColoursUsed(2).Colours({0x000000, colour}).Data({1, 1, 0, 1}));
    }
    const Pixels& Shown(const std::string& name) const { return Find(name).icon->Picture()->Graphic()->Image(); }
};

// 4096 x 4096 pixels from a file of 66 bytes: 64 MiB a picture.
TEST_F(CompressedIconFile, ComputersReadFromTheSameBytesHoldOnePicture) {
    constexpr int kSide = 4096;
    constexpr long kPictureBytes = long{kSide} * kSide * 4;
    WriteIconFile(OnePixelOf(0x00FF00, kSide));
    const long heapBefore = HeapInUse();
    for (const char* name : {"PC1", "PC2", "PC3", "PC4", "PC5"}) {
        ASSERT_NE(AddComputer(name, 10, 100).icon, nullptr);
    }
    const long heapGrowth = HeapInUse() - heapBefore;

    const Pixels& first = Shown("PC1");
    ASSERT_EQ(first.Width, kSide);
    EXPECT_EQ(first.At(0, kSide - 1), 0xFF00FF00u);
    for (const char* name : {"PC2", "PC3", "PC4", "PC5"}) {
        EXPECT_EQ(&Shown(name), &first) << name;
    }
    if (!kHeapIsTheSanitizers) {
        EXPECT_LT(heapGrowth, 2 * kPictureBytes) << "five computers hold more than one picture";
    }

    // Another file's picture is its own, and the first computers keep theirs.
    WriteIconFile(OnePixelOf(0xFF0000, kSide));
    ASSERT_NE(AddComputer("PC6", 10, 100).icon, nullptr);
    EXPECT_NE(&Shown("PC6"), &first);
    EXPECT_EQ(Shown("PC6").At(0, kSide - 1), 0xFFFF0000u);
    EXPECT_EQ(Shown("PC1").At(0, kSide - 1), 0xFF00FF00u);
}

}  // namespace
}  // namespace classroom_test
