// The Win32 side of the operating-system interface: names are in the code
// page, as the user typed them, and reach the wide file calls turned into
// Unicode exactly (FromCodePage), which unlike the ANSI ones take paths past
// 260 characters where Windows allows them; bytes pass untranslated; the
// share modes are those Varnholm has always used. GetLastError() is the
// failure code as it stands.

#include <windows.h>

#include "code_page.h"
#include "os_platform.h"
#include "windows_names.h"

namespace varnholm::os::platform {
namespace {

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

std::int32_t LastError() { return static_cast<std::int32_t>(::GetLastError()); }

// Closes a handle that is only looked at, on every path.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ~ScopedHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// The name as the name rules take it.
std::u16string Wide(const std::string& text)
{
    const std::wstring wide = FromCodePage(text);
    return std::u16string(wide.begin(), wide.end());
}

// No access and every share mode: looking never disturbs anyone, and
// backup semantics let a directory be looked at too.
HANDLE OpenToLookAt(const std::string& name)
{
    return ::CreateFileW(FromCodePage(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Templates and outputs alike must be files on a disk: bytes written to NUL
// vanish while the user is told of success, and a port or the console is
// nothing a project file belongs in.
bool IsDiskFile(HANDLE handle) { return ::GetFileType(handle) == FILE_TYPE_DISK; }

// Others may read a file that is open here, but nobody may write it.
// Opens into `file`; on any failure the handle is closed again and `file`
// is left as it was.
std::int32_t OpenShared(const std::string& name, DWORD access, DWORD disposition, FileHandle& file)
{
    const HANDLE handle = ::CreateFileW(FromCodePage(name).c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    if (!IsDiskFile(handle)) {
        ::CloseHandle(handle);
        return win_error::kAccessDenied;
    }
    file = reinterpret_cast<FileHandle>(handle);
    return 0;
}

// The directory a new file of that name would go into, with its separator,
// so that a drive's root stays a root (C:\).
std::string ParentDirectory(const std::string& name)
{
    const std::size_t separator = name.find_last_of("\\/");
    return separator == std::string::npos ? std::string(".") : name.substr(0, separator + 1);
}

// Whether a file of that name could be made: its directory is there, and is
// a directory on a disk. Looked at the same way by a run and by a preview, so
// that both fail alike. "File not found" is kept for the templates: a
// directory that is missing is an invalid file name.
std::int32_t DirectoryTakesNewFile(const std::string& name)
{
    const ScopedHandle directory(OpenToLookAt(ParentDirectory(name)));
    if (directory.Get() == INVALID_HANDLE_VALUE) {
        const std::int32_t code = LastError();
        return code == win_error::kFileNotFound ? win_error::kPathNotFound : code;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IsDiskFile(directory.Get())) return win_error::kAccessDenied;
    if (!::GetFileInformationByHandle(directory.Get(), &info)) return LastError();
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : win_error::kPathNotFound;
}

// A link (a reparse point) whose target is not there: opening it would make
// a file somewhere the user never named.
bool IsDanglingLink(const std::string& name)
{
    const DWORD attributes = ::GetFileAttributesW(FromCodePage(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

std::int32_t OpenOutput(const std::string& name, OutputMode mode, FileHandle& file, bool& created)
{
    // A file that appears between looking and making is opened in its turn;
    // one that keeps coming and going wins in the end.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A preview opens for writing too, which Windows neither records nor
        // announces: the same share modes and attributes refuse it as a run.
        FileHandle existing = kNoFile;
        const std::int32_t code = OpenShared(name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, existing);
        if (code == 0 && mode == OutputMode::kCreateNew) {
            ::CloseHandle(AsHandle(existing));
            return win_error::kFileExists;
        }
        if (code == 0) {
            file = existing;
            return 0;
        }
        if (code != win_error::kFileNotFound) return code;
        if (IsDanglingLink(name)) return kDanglingLink;
        if (const std::int32_t directory = DirectoryTakesNewFile(name)) return directory;
        if (mode == OutputMode::kLookOnly) return 0;
        // DELETE: a file made here can be taken away again through its own
        // handle, whatever its name has come to lead to meanwhile.
        const std::int32_t made = OpenShared(name, GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW, file);
        if (made == 0) created = true;
        if (made == win_error::kFileNotFound) return win_error::kPathNotFound;
        if (made != win_error::kFileExists || mode == OutputMode::kCreateNew) return made;
    }
    return win_error::kFileExists;
}

std::int32_t Cut(FileHandle file)
{
    if (!::SetFilePointerEx(AsHandle(file), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return LastError();
    return ::SetEndOfFile(AsHandle(file)) ? 0 : LastError();
}

std::int32_t RemoveCreated(const std::string&, FileHandle file)
{
    // Removed when the handle closes: the file itself, not whatever its name
    // leads to by then.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(AsHandle(file), FileDispositionInfo, &disposition, sizeof disposition)
               ? 0
               : LastError();
}

bool SameOpenFile(FileHandle first, FileHandle second)
{
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    return ::GetFileInformationByHandle(AsHandle(first), &a) && ::GetFileInformationByHandle(AsHandle(second), &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

bool NameLeadsTo(const std::string& name, FileHandle file)
{
    const ScopedHandle named(OpenToLookAt(name));
    return named.Get() != INVALID_HANDLE_VALUE && SameOpenFile(reinterpret_cast<FileHandle>(named.Get()), file);
}

std::int32_t OpenForReading(const std::string& name, FileHandle& file)
{
    return OpenShared(name, GENERIC_READ, OPEN_EXISTING, file);
}

std::int32_t Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got)
{
    DWORD read = 0;
    if (!::ReadFile(AsHandle(file), buffer, static_cast<DWORD>(capacity), &read, nullptr)) return LastError();
    got = read;
    return 0;
}

std::int32_t Write(FileHandle file, const char* data, std::size_t size)
{
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(AsHandle(file), data, static_cast<DWORD>(size), &written, nullptr)) return LastError();
        if (written == 0) return win_error::kDiskFull;  // success that moves nothing would loop forever
        data += written;
        size -= written;
    }
    return 0;
}

std::int32_t Close(FileHandle file) { return ::CloseHandle(AsHandle(file)) ? 0 : LastError(); }

bool SameFile(const std::string& first, const std::string& second)
{
    const ScopedHandle a(OpenToLookAt(first));
    const ScopedHandle b(OpenToLookAt(second));
    return a.Get() != INVALID_HANDLE_VALUE && b.Get() != INVALID_HANDLE_VALUE &&
           SameOpenFile(reinterpret_cast<FileHandle>(a.Get()), reinterpret_cast<FileHandle>(b.Get()));
}

// Windows compares names without regard to letter case, as an ordinal
// comparison of the upper-cased characters, whatever the language.
bool SameName(const std::string& first, const std::string& second)
{
    const std::wstring a = FromCodePage(first);
    const std::wstring b = FromCodePage(second);
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::int32_t NameError(const std::string& name)
{
    const std::u16string wide = Wide(name);
    if (windows_names::HasMisplacedColon(wide)) return win_error::kInvalidName;
    // Said as Windows says it, rather than as whatever the wide calls make of
    // a name no file system there can hold.
    if (windows_names::LongestComponent(wide) > windows_names::kLongestName) return win_error::kFilenameTooLong;
    return 0;
}

std::string DeviceName(const std::string& name)
{
    const std::u16string device16 = windows_names::DeviceName(Wide(name));
    const std::wstring device(device16.begin(), device16.end());
    // In the code page's own bytes, like the name it came from.
    std::string narrow(device.size() * 2, '\0');
    const int length = ::WideCharToMultiByte(CP_ACP, 0, device.data(), static_cast<int>(device.size()), narrow.data(),
                                             static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return narrow;
}

std::int32_t ChangeDirectory(const std::string& name)
{
    if (::SetCurrentDirectoryW(FromCodePage(name).c_str())) return 0;
    // A file where the directory should be: the path leads to no directory,
    // as the POSIX side says it too.
    const std::int32_t code = LastError();
    return code == ERROR_DIRECTORY ? win_error::kPathNotFound : code;
}

// Both separators are separators already.
std::string NativeName(const std::string& name) { return name; }

}  // namespace varnholm::os::platform
