// Where the files the program names by drive paths are found on this system, and reading
// a file whole. The core implements it for POSIX systems (toolkit/DriveFiles.cpp), the
// Windows backend for Windows.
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
// On Windows (toolkit/win32/DriveFiles.cpp) a drive path is first the file itself, then the
// same path under drives/ in the program's folder, drive letter in lower case
// (<folder>/drives/d/Project/x.bmp), where its installer puts the sample computer icon.
std::vector<std::string> DriveFileCandidates(const std::string& FileName);

// The place a file name is read from: the first of its candidates that exists, else the
// first candidate (where a user would put it). Anything at a place counts as existing, even
// a directory, a dangling link or a place that cannot be looked into: a user's broken file
// must give its error rather than be hidden behind the system's copy.
std::string LocalFileName(const std::string& FileName);

// Reads the whole file, found as LocalFileName finds it, opened for reading only. Anything
// that is not a regular file that can be opened (missing, no folder, no access, a directory
// or a device) fails with EFOpenError "Cannot open file <FileName>", quoting the name as given.
std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName);
