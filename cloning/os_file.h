// The one narrow interface between the line files and the operating system.
// Each platform implements it in a file of its own (os_file_posix.cpp,
// os_file_win32.cpp); nothing above this header knows which one it runs on.
//
// Every call returns 0 on success or a Windows system error code; the line
// files turn a non-zero code into an EInOutError. Names follow Windows rules
// on every platform: a backslash separates directories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnholm::os {

// Windows system error codes, the failure codes of this interface. They are
// used on every platform so that "I/O error N" means the same thing
// everywhere.
namespace win_error {
inline constexpr std::int32_t kFileNotFound = 2;
inline constexpr std::int32_t kPathNotFound = 3;
inline constexpr std::int32_t kTooManyOpenFiles = 4;
inline constexpr std::int32_t kAccessDenied = 5;
inline constexpr std::int32_t kInvalidHandle = 6;
inline constexpr std::int32_t kNotEnoughMemory = 8;
inline constexpr std::int32_t kGenFailure = 31;
inline constexpr std::int32_t kSharingViolation = 32;
inline constexpr std::int32_t kDevNotExist = 55;
inline constexpr std::int32_t kFileExists = 80;
inline constexpr std::int32_t kInvalidParameter = 87;
inline constexpr std::int32_t kDiskFull = 112;
inline constexpr std::int32_t kInvalidName = 123;
inline constexpr std::int32_t kBusy = 170;
inline constexpr std::int32_t kFilenameTooLong = 206;
inline constexpr std::int32_t kFileTooLarge = 223;
inline constexpr std::int32_t kIoDevice = 1117;
inline constexpr std::int32_t kDiskQuotaExceeded = 1295;
inline constexpr std::int32_t kCantResolveFilename = 1921;
}  // namespace win_error

// A POSIX descriptor or a Win32 HANDLE, widened to one integer type.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// No call here ever waits for another program: a pipe, a socket or a device
// that would block is refused (code 5) instead of opened. A template must be
// a regular file. On POSIX an output may also be a device (a disk-full test
// writes to /dev/full), never a pipe or a socket, whose bytes would be lost;
// on Windows an output must be a file on a disk, since a name there can
// reach a port or the console without the user ever meaning one.
//
// On Windows a colon anywhere but after a drive letter names a hidden stream
// of a file: every call below refuses such a name with code 123, before the
// system sees it.

// Creates the file, or cuts an existing one to length 0, and closes it again.
// A file that another program holds open is left untouched (code 32).
std::int32_t CreateEmpty(const std::string& name);

// Creates a file that must not exist yet and closes it again: an existing
// entry of that name, even a link to nothing, is left alone (code 80).
std::int32_t CreateNew(const std::string& name);

// Finds out what CreateEmpty and OpenForAppending would meet, without
// creating, cutting or writing anything: 0, or the code they would fail with
// where it can be known beforehand (a name no file may have, a missing
// directory, a file another program holds or that may not be written,
// something other than a file). `exists` tells whether a file of that name
// is there now, which the run would replace.
std::int32_t ProbeOutput(const std::string& name, bool& exists);

// Opens an existing file for reading; others may read it but not write it.
std::int32_t OpenForReading(const std::string& name, FileHandle& file);

// Opens an existing file for reading and writing, positioned at its end;
// others may read it but not write it.
std::int32_t OpenForAppending(const std::string& name, FileHandle& file);

// Reads up to capacity bytes; got == 0 marks the end of the file.
std::int32_t Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got);

// Writes all size bytes or fails.
std::int32_t Write(FileHandle file, const char* data, std::size_t size);

// Releases the handle even when it reports a failure.
std::int32_t Close(FileHandle file);

// True when both names exist and denote one file (the same device and file
// identity, whatever links or letter case lead there). Never fails: a name
// that cannot be looked up denotes no file.
bool SameFile(const std::string& first, const std::string& second);

// True when both names lead to the same directory entry, whether or not it
// exists: the same directory and the same file name as this system compares
// names (regardless of letter case on Windows).
bool SameEntry(const std::string& first, const std::string& second);

// The device this system opens in place of a file of that name, such as
// "NUL" for nul.x.eww on Windows, or empty when the name is a file's. Always
// empty on POSIX, where a device is a file in /dev. The names that open
// devices are never opened by SameFile either, so looking never reaches one.
std::string DeviceName(const std::string& name);

// The name as this system spells it: on POSIX every backslash becomes a
// slash, so that names and directories take the same separators everywhere.
std::string NativeName(const std::string& name);

// Owns a handle and closes it when it goes out of scope, so no failure path
// can leak one.
class UniqueFile {
public:
    UniqueFile() = default;
    explicit UniqueFile(FileHandle file) : file_(file) {}
    UniqueFile(const UniqueFile&) = delete;
    UniqueFile& operator=(const UniqueFile&) = delete;
    ~UniqueFile() { (void)Close(); }

    FileHandle Get() const { return file_; }
    bool IsOpen() const { return file_ != kNoFile; }
    FileHandle* Receive()
    {
        (void)Close();
        return &file_;
    }

    // Closes the handle now; the code of the failed close, if any.
    std::int32_t Close()
    {
        if (file_ == kNoFile) return 0;
        const FileHandle file = file_;
        file_ = kNoFile;
        return os::Close(file);
    }

private:
    FileHandle file_ = kNoFile;
};

}  // namespace varnholm::os
