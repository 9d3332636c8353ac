// The one narrow interface between the program and the operating system:
// each call is declared here once and defined by each system in a file of
// its own (os_file_linux.cpp, os_file_win32.cpp); nothing above this header
// knows which one it runs on.
//
// The calls answer questions about files (what stands under a name, which
// file a handle is, whether it may be written, whether another program holds
// it) and do one thing each; what an answer refuses is decided above them,
// once for every system (file_rules.h). Every call returns 0 on success or a
// Windows system error code, the system's own there and its errno's match
// elsewhere; the line files turn a non-zero code into an EInOutError. Names
// follow Windows rules on every platform: a backslash separates directories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
// an output too, whatever the descriptor is open on, unless it is one of the
// program's own standard streams, which the rules above tell apart.
//
// A name passed here holds no NUL byte and opens no device (DeviceName):
// the rules above refuse those before any call sees them.

// What stands under a name, as a look at the name itself tells.
enum class Entry {
    kNothing,
    kLinkToNothing,  // a link whose target is not there
    kSomething,      // a file, a folder, a device, or a link to any of them
};

// What stands under the name, asked without opening it, so that no right to
// the file and no kind of file changes the answer: 0 and the entry, or the
// code of a failure to tell.
std::int32_t Standing(const std::string& name, Entry& entry);

// Makes the output where nothing stands, and holds it so that others may
// read it but not write it: kFileExists, unmade, when anything stands there,
// a link to nothing too. A file made that then cannot be held is handed back
// in `file` all the same, with `created`, for the caller to take away.
std::int32_t MakeNew(const std::string& name, FileHandle& file, bool& created);

// Opens an existing output for writing, once for the whole of its use,
// without cutting it, and holds it as MakeNew does; kFileNotFound when no
// file stands there (a link to nothing included).
std::int32_t OpenExisting(const std::string& name, FileHandle& file);

// Opens an existing output for reading only, after the checks a write open
// would make, as far as the system tells them without one; kFileNotFound
// when no file stands there.
std::int32_t LookAtExisting(const std::string& name, FileHandle& file);

// 0 when a file of that name could be made, as far as the system tells
// without making one: its folder is there, on a disk, and takes new files.
std::int32_t DirectoryTakesNewFile(const std::string& name);

// Cuts an open output to length 0 (a device has no length to cut).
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

// The handle of standard input (0), output (1) or error (2), or kNoFile.
FileHandle StandardHandle(int stream);

// Whether `file` is open on the very file that the standard stream's handle
// `stream` is, as far as the system can tell of a stream it was handed.
bool SameFileAsStream(FileHandle file, FileHandle stream);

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

// A read and a write are made once a load: each is the one system call with
// nothing around it (inline, Write below and the read in file_rules.h), and
// only what is rare (a call that failed, was interrupted or took part of the
// bytes) goes on to a call of its own. The calls a run makes at every load
// are marked hot, the copy loop too, so that the compiler puts them side by
// side: where the linker left them pages apart, the clock saw it on every
// load (bench/README.md, "Today's figures").

// One read of up to capacity bytes, as the system makes it: how many it read,
// or less than 0 when it read nothing.
[[gnu::hot]] std::ptrdiff_t ReadOnce(FileHandle file, char* buffer, std::size_t capacity);
// Right after a ReadOnce that read nothing, with the same arguments: reads
// again while the system says the read was interrupted; otherwise the code
// of its error.
[[gnu::cold]] ReadResult ReadAgainOrFail(FileHandle file, char* buffer, std::size_t capacity);

// Reads up to capacity bytes from `offset` on, leaving the place where the
// next Read starts as it was; got == 0 marks the end of the file.
std::int32_t ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got);

// One write of some bytes, more than none, as the system makes it: how many
// it took, or less than 0 when it failed.
[[gnu::hot]] std::ptrdiff_t WriteOnce(FileHandle file, const char* data, std::size_t size);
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

// True when the two names, already resolved to a directory and a file name
// each, name one directory entry as this system compares names.
bool SameName(const std::string& first, const std::string& second);

// True when the two file names name one entry of `folder` as that folder
// compares names: a folder may fold letter case where the system does not.
bool SameNameInFolder(const std::string& folder, const std::string& first, const std::string& second);

// Where the link `nativeName` points, as it is written in the link (relative
// to its directory, or absolute), or nothing when the name is no link.
std::optional<std::string> LinkTarget(const std::string& nativeName);

// 0, or the code that refuses a name this system would not take for a file
// of its own (123 for a stream of a file on Windows).
std::int32_t NameError(const std::string& name);

// The device this system opens in place of a file of that name, such as
// "NUL" for nul.x.eww on Windows, or empty when the name is a file's. Always
// empty on POSIX, where a device is a file in /dev.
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
