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

// A POSIX descriptor or a Win32 HANDLE, widened to one integer type.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Creates the file, or cuts an existing one to length 0, and closes it again.
// A file that another program holds open is left untouched (code 32).
std::int32_t CreateEmpty(const std::string& name);

// Opens an existing file for reading; others may read it but not write it.
std::int32_t OpenForReading(const std::string& name, FileHandle& file);

// Opens an existing file for reading and writing, positioned at its end;
// others may read it but not write it.
std::int32_t OpenForAppending(const std::string& name, FileHandle& file);

// Reads up to capacity bytes; got == 0 marks the end of the file.
std::int32_t Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got);

// Writes all size bytes or fails.
std::int32_t Write(FileHandle file, const char* data, std::size_t size);

// The file's size in bytes. Only ever a hint for how much memory to set
// aside, so its failure never fails a command.
std::int32_t SizeHint(FileHandle file, std::uint64_t& size);

// Releases the handle even when it reports a failure.
std::int32_t Close(FileHandle file);

// True when both names exist and denote one file (the same device and file
// identity, whatever links or letter case lead there). Never fails: a name
// that cannot be looked up denotes no file.
bool SameFile(const std::string& first, const std::string& second);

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
    FileHandle* Receive() { (void)Close(); return &file_; }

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
