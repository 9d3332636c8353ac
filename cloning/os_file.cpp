// What every platform shares: names with a NUL byte, and names the system
// would take for something other than a file, are refused before any system
// call sees them; the directory-entry comparison; the test hooks.
#include <filesystem>
#include <system_error>
#include <utility>

#include "os_fault_injection.h"
#include "os_file.h"
#include "os_platform.h"
#include "os_process.h"

namespace varnholm::os {
namespace {

// A name with a NUL byte in it would quietly name a shorter file on every
// system, so no platform ever sees one.
bool HasNul(const std::string& name) { return name.find('\0') != std::string::npos; }

std::int32_t NameError(const std::string& name)
{
    return HasNul(name) ? win_error::kInvalidName : platform::NameError(name);
}

// Neither a name that is no file's nor a device is ever opened, not even
// just to look at it: opening a port can block.
bool MayBeLookedAt(const std::string& name) { return NameError(name) == 0 && platform::DeviceName(name).empty(); }

std::int32_t Opened(std::int32_t code)
{
    if (code == 0) fault::HandleOpened();
    return code;
}

}  // namespace

namespace platform {

int StandardStreamOf(FileHandle file)
{
    for (int stream = 0; stream < 3; ++stream) {
        const FileHandle standard = StandardHandle(stream);
        if (standard != kNoFile && SameFileAsStream(file, standard)) return stream;
    }
    return -1;
}

}  // namespace platform

std::int32_t OpenOutput(const std::string& name, OutputMode mode, FileHandle& file, bool& created)
{
    created = false;
    file = kNoFile;
    if (const std::int32_t code = fault::Injected("OpenOutput")) return code;
    if (const std::int32_t code = NameError(name)) return code;
    const std::int32_t code = platform::OpenOutput(name, mode, file, created);
    if (file != kNoFile) fault::HandleOpened();
    return code;
}

std::int32_t Cut(FileHandle file)
{
    if (const std::int32_t code = fault::Injected("Cut")) return code;
    if (stopSignal != 0) return kStopAsked;
    return platform::Cut(file);
}

std::int32_t RemoveCreated(const std::string& name, UniqueFile& file)
{
    if (const std::int32_t code = fault::Injected("RemoveCreated")) {
        (void)file.Close();
        return code;
    }
    return platform::RemoveCreated(name, file);
}

bool SameOpenFile(FileHandle first, FileHandle second)
{
    return first != kNoFile && second != kNoFile && platform::SameOpenFile(first, second);
}

std::uint64_t NameCount(FileHandle file) { return file == kNoFile ? 1 : platform::NameCount(file); }

bool NameLeadsTo(const std::string& name, FileHandle file)
{
    return file != kNoFile && MayBeLookedAt(name) && platform::NameLeadsTo(name, file);
}

int StandardStreamOf(FileHandle file) { return file == kNoFile ? -1 : platform::StandardStreamOf(file); }

std::int32_t OpenForReading(const std::string& name, FileHandle& file)
{
    if (const std::int32_t code = fault::Injected("OpenForReading")) return code;
    if (const std::int32_t code = NameError(name)) return code;
    return Opened(platform::OpenForReading(name, file));
}

std::int32_t StateOf(FileHandle file, FileState& state)
{
    if (const std::int32_t code = fault::Injected("StateOf")) return code;
    return platform::StateOf(file, state);
}

namespace {

// The code put in place of the last ReadOnce or WriteOnce, which then failed
// without reaching the system (a test's hook, or a stop asked for): the call
// after it, which would ask the system why, gives it.
std::int32_t injectedFailure = 0;

}  // namespace

std::ptrdiff_t ReadOnce(FileHandle file, char* buffer, std::size_t capacity)
{
    if (const std::int32_t code = fault::Injected("Read")) {
        injectedFailure = code;
        return -1;
    }
    // One test of a flag a load: nothing against the system call it spares.
    if (stopSignal != 0) [[unlikely]] {
        injectedFailure = kStopAsked;
        return -1;
    }
    return platform::ReadOnce(file, buffer, capacity);
}

ReadResult ReadAgainOrFail(FileHandle file, char* buffer, std::size_t capacity)
{
    if (const std::int32_t code = std::exchange(injectedFailure, 0)) return {code, 0};
    return platform::ReadAgainOrFail(file, buffer, capacity);
}

std::int32_t ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got)
{
    if (const std::int32_t code = fault::Injected("ReadAt")) return code;
    if (stopSignal != 0) return kStopAsked;
    return platform::ReadAt(file, offset, buffer, capacity, got);
}

std::ptrdiff_t WriteOnce(FileHandle file, const char* data, std::size_t size)
{
    if (const std::int32_t code = fault::Injected("Write")) {
        injectedFailure = code;
        return -1;
    }
    return platform::WriteOnce(file, data, size);
}

std::int32_t WriteRest(FileHandle file, const char* data, std::size_t size, std::ptrdiff_t taken)
{
    if (const std::int32_t code = std::exchange(injectedFailure, 0)) return code;
    return platform::WriteRest(file, data, size, taken);
}

std::int32_t Close(FileHandle file)
{
    // A failed close has released the handle all the same, on every system.
    const std::int32_t injected = fault::Injected("Close");
    const std::int32_t code = platform::Close(file);
    fault::HandleClosed();
    return injected ? injected : code;
}

bool SameFile(const std::string& first, const std::string& second)
{
    return MayBeLookedAt(first) && MayBeLookedAt(second) && platform::SameFile(first, second);
}

namespace {

// The entry a name finally leads to through links, whether or not that
// entry exists: a link to a file not made yet leads to where it will be.
std::filesystem::path FinalEntry(std::filesystem::path path)
{
    namespace fs = std::filesystem;
    // As many links as the system itself follows before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        const std::optional<std::string> link = platform::LinkTarget(path.string());
        if (!link) return path;
        const fs::path target(*link);
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// Both names, as paths: the same file name, in the same directory.
bool SameEntryOfNames(const std::filesystem::path& first, const std::filesystem::path& second)
{
    namespace fs = std::filesystem;
    const fs::path a = FinalEntry(first);
    const fs::path b = FinalEntry(second);
    // The directories, with dot-dots and links resolved as far as they exist.
    std::error_code error;
    const fs::path directoryA = fs::weakly_canonical(fs::absolute(a, error).parent_path(), error);
    if (error) return false;
    const fs::path directoryB = fs::weakly_canonical(fs::absolute(b, error).parent_path(), error);
    if (error) return false;
    if (!platform::SameFile(directoryA.string(), directoryB.string()) &&
        !platform::SameName(directoryA.string(), directoryB.string())) {
        return false;
    }
    return platform::SameNameInFolder(directoryA.string(), a.filename().string(), b.filename().string());
}

}  // namespace

bool SameEntry(const std::string& first, const std::string& second)
{
    namespace fs = std::filesystem;
    if (HasNul(first) || HasNul(second)) return false;
    try {
        return SameEntryOfNames(fs::path(platform::NativeName(first)), fs::path(platform::NativeName(second)));
    } catch (const std::exception&) {
        // A name the library cannot convert; SameFile still catches the
        // template itself wherever it exists.
        return false;
    }
}

std::string NativeName(const std::string& name) { return platform::NativeName(name); }

std::int32_t ChangeDirectory(const std::string& name)
{
    if (HasNul(name)) return win_error::kInvalidName;
    return platform::ChangeDirectory(name);
}

bool IsLinkToNothing(const std::string& name) { return MayBeLookedAt(name) && platform::IsLinkToNothing(name); }

std::int32_t Standing(const std::string& name)
{
    if (const std::int32_t code = NameError(name)) return code;
    // A device name stands for no file of the folder, and is not looked at.
    return platform::DeviceName(name).empty() ? platform::Standing(name) : 0;
}

std::string DeviceName(const std::string& name) { return HasNul(name) ? std::string() : platform::DeviceName(name); }

}  // namespace varnholm::os
