// The one narrow interface between the line files and the operating system.
// Each platform implements it in a file of its own (os_file_linux.cpp,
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
inline constexpr std::int32_t kHandleEof = 38;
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
// that would block is refused (code 5) instead of opened. A template and an
// output must each be a regular file, on a disk: a pipe or a socket would
// lose the bytes, and a device (/dev/null, a port, the console) would take
// them without a file to show for them. On POSIX a name that stands for a
// descriptor (/dev/stdout, /proc/self/fd/1, or a link to one) is refused as
// an output too, whatever the descriptor is open on.
//
// On Windows a colon anywhere but after a drive letter names a hidden stream
// of a file: every call below refuses such a name with code 123, before the
// system sees it.

// How an output is opened.
enum class OutputMode {
    kOpenOrCreate,  // an existing file as it is, a missing one made
    kCreateNew,     // only where no entry of that name is: one that stands
                    // there, whatever it is, fails with code 80 unopened
    kLookOnly,      // as kOpenOrCreate would, but nothing is made: an existing
                    // file is opened for reading only, after the checks a
                    // write open would make, as far as the system tells them
                    // without one
    kLookForNew,    // as kCreateNew would, but nothing is made or opened
};

// Not a Windows code: an output whose name is a link to nothing, which no
// mode writes through (bit 29 marks codes of an application's own).
inline constexpr std::int32_t kDanglingLink = 0x20000001;
// Not a Windows code: a read or a cut refused because a signal asked the run
// to stop (os_process.h); the run ends there as after a failed read.
inline constexpr std::int32_t kStopAsked = 0x20000005;

// Opens an output once, for the whole of its use, and never cuts it: the
// handle goes to `file`, locked so that others may read the file but not
// write it, and `created` tells whether this call made the file. In the
// modes that look only, a missing file leaves `file` as kNoFile, once it is
// known that the file could be made there. A name that is a link to nothing
// fails with kDanglingLink in every mode. When a failure comes after this
// call made the file, `file` holds it all the same, with `created`, for the
// caller to take away (RemoveCreated).
std::int32_t OpenOutput(const std::string& name, OutputMode mode, FileHandle& file, bool& created);

// Cuts an open output to length 0 (a device has no length to cut). Fails
// with kStopAsked, cutting nothing, once a signal asked the run to stop.
std::int32_t Cut(FileHandle file);

class UniqueFile;

// Removes the file that `file` made under `name`, as long as the name still
// leads to that very file; anything else that stands there now is kept.
// Closes `file` too: Windows removes a file when its last handle closes,
// and only then can tell whether it went.
std::int32_t RemoveCreated(const std::string& name, UniqueFile& file);

// True when both handles are open on one file (the same device and file
// identity), however they were reached.
bool SameOpenFile(FileHandle first, FileHandle second);

// How many names (hard links) the file `file` is open on has in its file
// system; 1 where the system cannot tell. Never fails.
std::uint64_t NameCount(FileHandle file);

// True when `name` leads to the very file that `file` is open on. Never
// fails: a name that cannot be looked up leads to no file.
bool NameLeadsTo(const std::string& name, FileHandle file);

// Opens an existing file for reading; others may read it but not write it.
std::int32_t OpenForReading(const std::string& name, FileHandle& file);

// Which of the program's standard streams `file` is the very file of, by
// identity: 0 for input, 1 for output, 2 for error, or -1 for none.
int StandardStreamOf(FileHandle file);

// What tells whether a file's bytes have changed: its size and the times the
// system sets whenever they, or the file, change. Where another program may
// write a template that is read (a lock on POSIX only advises), two of these
// taken before and after the reading differ when it did.
struct FileState {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // the system's own count, as fine as it keeps it
    std::int64_t changed = 0;   // where the system keeps it apart; else 0
    bool operator==(const FileState&) const = default;
};
std::int32_t StateOf(FileHandle file, FileState& state);

// What a read gives: 0 or the error's code, and how many bytes it read.
struct ReadResult {
    std::int32_t code;
    std::size_t got;
};

// A read and a write are made once a load: inline, each is the one system
// call with nothing around it, and only what is rare (a call that failed, was
// interrupted or took part of the bytes) goes on to a call of its own.

// One read of up to capacity bytes, as the system makes it: how many it read,
// or less than 0 when it read nothing. Once a signal asked the run to stop,
// it reads nothing, and ReadAgainOrFail gives kStopAsked.
std::ptrdiff_t ReadOnce(FileHandle file, char* buffer, std::size_t capacity);
// Right after a ReadOnce that read nothing, with the same arguments: reads
// again while the system says the read was interrupted; otherwise the code
// of its error.
[[gnu::cold]] ReadResult ReadAgainOrFail(FileHandle file, char* buffer, std::size_t capacity);

// Reads up to capacity bytes; got == 0 marks the end of the file.
inline ReadResult Read(FileHandle file, char* buffer, std::size_t capacity)
{
    const std::ptrdiff_t got = ReadOnce(file, buffer, capacity);
    if (got >= 0) [[likely]]
        return {0, static_cast<std::size_t>(got)};
    return ReadAgainOrFail(file, buffer, capacity);
}

// Reads up to capacity bytes from `offset` on, leaving the place where the
// next Read starts as it was; got == 0 marks the end of the file.
std::int32_t ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got);

// One write of some bytes, more than none, as the system makes it: how many
// it took, or less than 0 when it failed.
std::ptrdiff_t WriteOnce(FileHandle file, const char* data, std::size_t size);
// Right after a WriteOnce of these bytes that took `taken` of them, fewer
// than all (less than 0 for a failure): writes the rest, making again a write
// the system says was interrupted, or gives the code of the error.
[[gnu::cold]] std::int32_t WriteRest(FileHandle file, const char* data, std::size_t size, std::ptrdiff_t taken);

// Writes all size bytes or fails.
inline std::int32_t Write(FileHandle file, const char* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::ptrdiff_t taken = WriteOnce(file, data, size);
    if (taken == static_cast<std::ptrdiff_t>(size)) [[likely]]
        return 0;
    return WriteRest(file, data, size, taken);
}

// Releases the handle even when it reports a failure.
std::int32_t Close(FileHandle file);

// True when both names exist and denote one file (the same device and file
// identity, whatever links or letter case lead there). Never fails: a name
// that cannot be looked up denotes no file.
bool SameFile(const std::string& first, const std::string& second);

// True when both names lead to the same directory entry, whether or not it
// exists: through any links, the same directory and the same file name as
// the folder compares names (regardless of letter case on Windows, and on
// POSIX in a folder that folds case).
bool SameEntry(const std::string& first, const std::string& second);

// What stands under the name, asked without opening it, so that no right to
// the file and no kind of file changes the answer: 0 for nothing,
// kDanglingLink for a link whose target is not there, kFileExists for
// anything else (a file, a folder, a device, a link to any of them), or the
// code of a failure to tell.
std::int32_t Standing(const std::string& name);

// True when the name is a link whose target is not there. Never fails: a
// name that cannot be looked up is no such link.
bool IsLinkToNothing(const std::string& name);

// The device this system opens in place of a file of that name, such as
// "NUL" for nul.x.eww on Windows, or empty when the name is a file's. Always
// empty on POSIX, where a device is a file in /dev. The names that open
// devices are never opened by SameFile either, so looking never reaches one.
std::string DeviceName(const std::string& name);

// Makes `name` the working directory: 0, or the code of the failure, as
// for a file (a file in place of the directory is an invalid file name).
std::int32_t ChangeDirectory(const std::string& name);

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
