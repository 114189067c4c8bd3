// The part of TReadOnlyFile every system shares: how far to read. Opening and reading are
// the system's (toolkit/DriveFiles.cpp, toolkit/win32/DriveFiles.cpp).
#include <algorithm>

#include "DriveFiles.h"

void TReadOnlyFile::ReadInto(std::vector<std::uint8_t>& bytes, std::uint64_t count) {
    // Room for what the file held when it was opened, and a buffer more at a time beyond it
    // for a file that has grown since; never more than asked for.
    constexpr std::uint64_t kGrowth = 65536;
    while (bytes.size() < count) {
        const std::size_t held = bytes.size();
        const auto room =
            static_cast<std::size_t>(std::min(count, std::max<std::uint64_t>(FSizeWhenOpened, held + kGrowth)));
        bytes.resize(room);
        const std::size_t got = ReadSome(bytes.data() + held, room - held);
        bytes.resize(held + got);
        if (got == 0) return;
    }
}
