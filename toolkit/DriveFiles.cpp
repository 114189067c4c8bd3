#include "DriveFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "Exceptions.h"
#include "ProgramIdentity.h"
#include "SysUtils.h"

namespace {

constexpr std::string_view kDefaultDataDirs = "/usr/local/share:/usr/share";

// A folder named by the environment, without its trailing slashes; nothing when it is not
// an absolute path, which the XDG rules call invalid.
std::optional<std::string> AbsoluteFolder(std::string_view folder) {
    if (folder.empty() || folder.front() != '/') return std::nullopt;
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    return std::string(folder);
}

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::optional<std::string> UserDataFolder() {
    if (auto folder = AbsoluteFolder(Environment("XDG_DATA_HOME"))) return folder;
    if (auto home = AbsoluteFolder(Environment("HOME"))) return *home + "/.local/share";
    return std::nullopt;
}

std::vector<std::string> FoldersIn(std::string_view list) {
    std::vector<std::string> folders;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (auto folder = AbsoluteFolder(list.substr(0, colon))) folders.push_back(*folder);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return folders;
}

std::vector<std::string> SystemDataFolders() {
    std::vector<std::string> folders = FoldersIn(Environment("XDG_DATA_DIRS"));
    return folders.empty() ? FoldersIn(kDefaultDataDirs) : folders;
}

bool IsDrivePath(const std::string& FileName) {
    return FileName.size() >= 3 && IsAsciiLetter(FileName[0]) && FileName[1] == ':' &&
           (FileName[2] == '/' || FileName[2] == '\\');
}

bool Exists(const std::string& place);  // with the system's file calls, below

}  // namespace

std::vector<std::string> DriveFileCandidates(const std::string& FileName) {
    if (!IsDrivePath(FileName)) return {FileName};
    std::string inDrive = "/" + ProgramIdentity().Name + "/drives/";
    inDrive += AsciiLower(FileName[0]);
    for (char c : std::string_view(FileName).substr(2)) inDrive += c == '\\' ? '/' : c;

    std::vector<std::string> places;
    if (auto user = UserDataFolder()) places.push_back(*user + inDrive);
    for (const std::string& folder : SystemDataFolders()) places.push_back(folder + inDrive);
    return places;
}

std::string LocalFileName(const std::string& FileName) {
    const std::vector<std::string> places = DriveFileCandidates(FileName);
    for (const std::string& place : places)
        if (Exists(place)) return place;
    return places.front();
}

// --- The system's file calls -----------------------------------------------------------------

namespace {

// Only a definite "not there" lets the next place be tried: a place that exists in any form,
// or that cannot be looked into, is the one the read must go to and fail on.
bool Exists(const std::string& place) {
    struct stat st {};
    return ::lstat(place.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace

TReadOnlyFile::TReadOnlyFile(const std::string& FileName) {
    auto fail = [&]() -> EFOpenError { return EFOpenError("Cannot open file " + FileName); };
    // O_NONBLOCK: a FIFO put where the file should be must not hang the program.
    const int descriptor = ::open(LocalFileName(FileName).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) throw fail();
    struct stat st {};
    if (::fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(descriptor);
        throw fail();
    }
    FHandle = descriptor;
    FSizeWhenOpened = static_cast<std::uint64_t>(st.st_size);
}

TReadOnlyFile::~TReadOnlyFile() { ::close(static_cast<int>(FHandle)); }

std::size_t TReadOnlyFile::ReadSome(std::uint8_t* into, std::size_t count) {
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(FHandle), into, count);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw EReadError("Stream read error");
    }
}
