// Files named by drive paths on Windows: a drive path is the file itself, and where nothing
// is there, the copy beside the program (its installer puts the sample computer icon at
// drives/d/Project/icon/AddPc.bmp in the program's folder).
#include "DriveFiles.h"

#include <windows.h>

#include "AsciiText.h"
#include "Backend.h"
#include "Win32Text.h"

namespace {

bool IsDrivePath(const std::string& FileName) {
    return FileName.size() >= 3 && IsAsciiLetter(FileName[0]) && FileName[1] == ':' &&
           (FileName[2] == '/' || FileName[2] == '\\');
}

std::string ProgramFolder() {
    const std::string path = Backend::ExecutablePath();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Only a definite "not there" lets the next place be tried.
bool Exists(const std::string& place) {
    if (GetFileAttributesW(Widen(place).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_NOT_READY &&
           error != ERROR_INVALID_DRIVE && error != ERROR_BAD_NETPATH;
}

}  // namespace

std::vector<std::string> DriveFileCandidates(const std::string& FileName) {
    if (!IsDrivePath(FileName)) return {FileName};
    std::string beside = ProgramFolder() + "/drives/";
    beside += AsciiLower(FileName[0]);
    for (char c : FileName.substr(2)) beside += c == '\\' ? '/' : c;
    return {FileName, beside};
}

std::string LocalFileName(const std::string& FileName) {
    const std::vector<std::string> places = DriveFileCandidates(FileName);
    for (const std::string& place : places)
        if (Exists(place)) return place;
    return places.front();
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName) {
    auto fail = [&]() -> EFOpenError { return EFOpenError("Cannot open file " + FileName); };
    HANDLE file = CreateFileW(Widen(LocalFileName(FileName)).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw fail();
    // Only a file on a disk: a folder cannot be opened so, and a pipe or device must not
    // hang the program.
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        throw fail();
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    std::uint8_t buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            CloseHandle(file);
            throw EReadError("Stream read error");
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    CloseHandle(file);
    return bytes;
}
