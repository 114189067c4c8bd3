// Where the files the program names by drive paths are found on this system, and reading
// such a file. The core implements it for POSIX systems (toolkit/DriveFiles.cpp), the
// Windows backend for Windows (toolkit/win32/DriveFiles.cpp); ReadInto is shared
// (toolkit/ReadOnlyFile.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The places a file name may stand for, in the order they are looked at. A drive path such
// as "D:/Project/x.bmp" (or with backslashes) is a data file of the program's drives folder,
// found by the XDG base directory rules as any data file is (<name> is the program's own,
// see ProgramIdentity):
//   $XDG_DATA_HOME/<name>/drives/d/Project/x.bmp            (default ~/.local/share)
//   then the same under each folder of $XDG_DATA_DIRS      (default /usr/local/share:/usr/share)
// with the drive letter in lower case. A relative folder in either variable is not valid and
// is left out (a variable left with none counts as unset); without an absolute $HOME there is
// no per-user place. Any other name stands for itself alone.
// On Windows a drive path is first the file itself, then the same path under drives/ in the
// program's folder, drive letter in lower case (<folder>/drives/d/Project/x.bmp), where its
// installer puts the sample computer icon.
std::vector<std::string> DriveFileCandidates(const std::string& FileName);

// The place a file name is read from: the first of its candidates that exists, else the
// first candidate (where a user would put it). Anything at a place counts as existing, even
// a directory, a dangling link or a place that cannot be looked into: a user's broken file
// must give its error rather than be hidden behind the system's copy.
std::string LocalFileName(const std::string& FileName);

// A file found as LocalFileName finds it, opened for reading only and read from its start, as
// far as the reader asks: a file may be far larger than what its reader can use, or growing.
class TReadOnlyFile {
public:
    // Anything that is not a regular file that can be opened (missing, no folder, no access, a
    // directory, a device or a FIFO) fails with EFOpenError "Cannot open file <FileName>",
    // quoting the name as given.
    explicit TReadOnlyFile(const std::string& FileName);
    ~TReadOnlyFile();
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

    // Reads on until `bytes` holds the file's first `count` bytes, or all of them when the
    // file is shorter; a file that grows while it is read is read as far as it has grown.
    // A failing read throws EReadError "Stream read error".
    void ReadInto(std::vector<std::uint8_t>& bytes, std::uint64_t count);

private:
    // Reads up to `count` bytes at the file's current position into `into`; 0 at its end.
    std::size_t ReadSome(std::uint8_t* into, std::size_t count);

    // The system's handle of the open file: a descriptor on POSIX systems, a HANDLE on Windows.
    std::intptr_t FHandle = -1;
    std::uint64_t FSizeWhenOpened = 0;
};
