#include "file_rules.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "in_out_error.h"
#include "os_fault_injection.h"
#include "os_process.h"

namespace varnholm::files {
namespace {

using os::Entry;
using os::win_error::kFileExists;
using os::win_error::kFileNotFound;

// A name with a NUL byte in it would quietly name a shorter file on every
// system, so no system call ever sees one.
bool HasNul(const std::string& name) { return name.find('\0') != std::string::npos; }

std::int32_t NameError(const std::string& name)
{
    return HasNul(name) ? os::win_error::kInvalidName : os::NameError(name);
}

// Neither a name that is no file's nor a device is ever opened, not even
// just to look at it: opening a port can block.
bool MayBeLookedAt(const std::string& name) { return NameError(name) == 0 && os::DeviceName(name).empty(); }

// What stands under an output's name, for the modes that make a file only
// where none is: 0 for nothing, kFileExists for anything else. A link to
// nothing is refused: whatever stands there is kept, and asked nothing
// more, but a file made through such a link would be its target.
std::int32_t NothingStands(const std::string& name)
{
    Entry entry = Entry::kNothing;
    if (const std::int32_t code = os::Standing(name, entry)) return code;
    if (entry == Entry::kLinkToNothing) throw EDanglingLink(name);
    return entry == Entry::kNothing ? 0 : kFileExists;
}

// An output with no file under its name, looked at: a link to nothing is
// refused, and otherwise a file must be one that could be made there.
std::int32_t CouldBeMade(const std::string& name)
{
    if (EntryUnder(name) == Entry::kLinkToNothing) throw EDanglingLink(name);
    return os::DirectoryTakesNewFile(name);
}

std::int32_t OpenAsMode(const std::string& name, OutputMode mode, os::FileHandle& file, bool& created)
{
    switch (mode) {
    case OutputMode::kCreateNew: {
        if (const std::int32_t standing = NothingStands(name)) return standing;
        const std::int32_t code = os::MakeNew(name, file, created);
        // Put there since the look: told as what it is, a link to nothing
        // too. Gone again already, it was there a moment ago all the same.
        if (code == kFileExists) {
            if (const std::int32_t standing = NothingStands(name)) return standing;
        }
        return code;
    }
    case OutputMode::kLookForNew:
        if (const std::int32_t standing = NothingStands(name)) return standing;
        return os::DirectoryTakesNewFile(name);
    case OutputMode::kLookOnly: {
        // Opened for reading only: a file watcher sees nothing written.
        const std::int32_t code = os::LookAtExisting(name, file);
        return code == kFileNotFound ? CouldBeMade(name) : code;
    }
    case OutputMode::kOpenOrCreate:
        // A file that appears between looking and making is opened in its
        // turn; one that keeps coming and going wins in the end.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::int32_t code = os::OpenExisting(name, file);
            if (code != kFileNotFound) return code;
            if (EntryUnder(name) == Entry::kLinkToNothing) throw EDanglingLink(name);
            const std::int32_t made = os::MakeNew(name, file, created);
            if (made != kFileExists) return made;
        }
        return kFileExists;
    }
    return os::win_error::kInvalidParameter;
}

}  // namespace

std::int32_t OpenOutput(const std::string& name, OutputMode mode, os::FileHandle& file, bool& created)
{
    created = false;
    file = os::kNoFile;
    if (const std::int32_t code = os::fault::Injected("OpenOutput")) return code;
    if (const std::int32_t code = NameError(name)) return code;
    // A device stands in no folder: it is no file, and never an output.
    if (!os::DeviceName(name).empty()) return os::win_error::kAccessDenied;
    const std::int32_t code = OpenAsMode(name, mode, file, created);
    if (file != os::kNoFile) os::fault::HandleOpened();
    return code;
}

std::int32_t OpenForReading(const std::string& name, os::FileHandle& file)
{
    if (const std::int32_t code = os::fault::Injected("OpenForReading")) return code;
    if (const std::int32_t code = NameError(name)) return code;
    const std::int32_t code = os::OpenForReading(name, file);
    if (code == 0) os::fault::HandleOpened();
    return code;
}

std::int32_t Cut(os::FileHandle file)
{
    if (const std::int32_t code = os::fault::Injected("Cut")) return code;
    if (os::stopSignal != 0) throw EStopAsked();
    return os::Cut(file);
}

std::ptrdiff_t ReadOnce(os::FileHandle file, char* buffer, std::size_t capacity)
{
    if (os::fault::FailsNow("Read")) return -1;
    // One test of a flag a load: nothing against the system call it spares.
    if (os::stopSignal != 0) [[unlikely]]
        return -1;
    return os::ReadOnce(file, buffer, capacity);
}

os::ReadResult ReadAgainOrFail(os::FileHandle file, char* buffer, std::size_t capacity)
{
    if (const std::int32_t code = os::fault::HeldFailure()) return {code, 0};
    if (os::stopSignal != 0) throw EStopAsked();
    return os::ReadAgainOrFail(file, buffer, capacity);
}

std::int32_t ReadAt(os::FileHandle file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got)
{
    if (const std::int32_t code = os::fault::Injected("ReadAt")) return code;
    if (os::stopSignal != 0) throw EStopAsked();
    return os::ReadAt(file, offset, buffer, capacity, got);
}

os::Entry EntryUnder(const std::string& name)
{
    Entry entry = Entry::kNothing;
    if (!MayBeLookedAt(name) || os::Standing(name, entry) != 0) return Entry::kNothing;
    return entry;
}

bool SameFile(const std::string& first, const std::string& second)
{
    return MayBeLookedAt(first) && MayBeLookedAt(second) && os::SameFile(first, second);
}

bool NameLeadsTo(const std::string& name, os::FileHandle file)
{
    return file != os::kNoFile && MayBeLookedAt(name) && os::NameLeadsTo(name, file);
}

int StandardStreamOf(os::FileHandle file)
{
    if (file == os::kNoFile) return -1;
    for (int stream = 0; stream < 3; ++stream) {
        const os::FileHandle standard = os::StandardHandle(stream);
        if (standard != os::kNoFile && os::SameFileAsStream(file, standard)) return stream;
    }
    return -1;
}

std::string DeviceName(const std::string& name) { return HasNul(name) ? std::string() : os::DeviceName(name); }

std::int32_t ChangeDirectory(const std::string& name)
{
    if (HasNul(name)) return os::win_error::kInvalidName;
    return os::ChangeDirectory(name);
}

namespace {

// The entry a name finally leads to through links, whether or not that
// entry exists: a link to a file not made yet leads to where it will be.
std::filesystem::path FinalEntry(std::filesystem::path path)
{
    namespace fs = std::filesystem;
    // As many links as the system itself follows before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        const std::optional<std::string> link = os::LinkTarget(path.string());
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
    if (!os::SameFile(directoryA.string(), directoryB.string()) &&
        !os::SameName(directoryA.string(), directoryB.string())) {
        return false;
    }
    return os::SameNameInFolder(directoryA.string(), a.filename().string(), b.filename().string());
}

}  // namespace

bool SameEntry(const std::string& first, const std::string& second)
{
    namespace fs = std::filesystem;
    if (HasNul(first) || HasNul(second)) return false;
    try {
        return SameEntryOfNames(fs::path(os::NativeName(first)), fs::path(os::NativeName(second)));
    } catch (const std::exception&) {
        // A name the library cannot convert; SameFile still catches the
        // template itself wherever it exists.
        return false;
    }
}

}  // namespace varnholm::files
