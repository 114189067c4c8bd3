#include "DriveFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "Exceptions.h"

std::string DriveFolder(char drive) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    return base + "/classroom-map/drives/" +
           static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
}

std::string LocalFileName(const std::string& FileName) {
    bool drivePath = FileName.size() >= 3 && std::isalpha(static_cast<unsigned char>(FileName[0])) &&
                     FileName[1] == ':' && (FileName[2] == '/' || FileName[2] == '\\');
    if (!drivePath) return FileName;
    std::string rest = FileName.substr(2);
    for (char& c : rest)
        if (c == '\\') c = '/';
    return DriveFolder(FileName[0]) + rest;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName) {
    auto fail = [&]() -> EFOpenError { return EFOpenError("Cannot open file " + FileName); };
    // O_NONBLOCK: a FIFO put where the file should be must not hang the program.
    int fd = ::open(LocalFileName(FileName).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw fail();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw fail();
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            throw EReadError("Stream read error");
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}
