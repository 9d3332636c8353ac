// The Win32 side of the operating-system interface: names are in the code
// page, as the user typed them, and reach the wide file calls turned into
// Unicode exactly (FromCodePage), which unlike the ANSI ones take paths past
// 260 characters where Windows allows them; bytes pass untranslated; the
// share modes are those Varnholm has always used. GetLastError() is the
// failure code as it stands.

#include <windows.h>

// After windows.h, which they need.
#include <aclapi.h>
#include <winioctl.h>

#include <cstring>

#include "code_page.h"
#include "in_out_error.h"
#include "os_fault_injection.h"
#include "os_file.h"
#include "windows_names.h"

namespace varnholm::os {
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

// No access (or only the right to read the security descriptor) and every
// share mode: looking never disturbs anyone, and backup semantics let a
// directory be looked at too.
HANDLE OpenToLookAt(const std::string& name, DWORD access = 0)
{
    return ::CreateFileW(FromCodePage(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Templates and outputs alike must be files on a disk: bytes written to NUL
// vanish while the user is told of success, and a port or the console is
// nothing a project file belongs in.
bool IsDiskFile(HANDLE handle) { return ::GetFileType(handle) == FILE_TYPE_DISK; }

bool ListedButLeadsNowhere(const std::string& name);

// The name less the separators at its end, but a root's (C:\).
std::string WithoutTrailingSeparators(std::string name)
{
    while (name.size() > 1 && (name.back() == '\\' || name.back() == '/') && name[name.size() - 2] != ':') {
        name.pop_back();
    }
    return name;
}

// True when `folder` is there but no folder: a file stands under its name,
// or a link to nothing.
bool NoFolder(const std::string& folder)
{
    const std::string name = WithoutTrailingSeparators(folder);
    const DWORD attributes = ::GetFileAttributesW(FromCodePage(name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    return ListedButLeadsNowhere(name);
}

std::string ParentDirectory(const std::string& name);

// The failure of an open of `name`. Wine answers a name whose folder leads
// to no folder (a file stands there, or a link to nothing) with "invalid
// name" or "not a folder", where Windows says the path is not found: so do
// we, after a look at the folder, so that a name with a character no file
// name may hold keeps its own code.
std::int32_t OpenError(const std::string& name)
{
    const std::int32_t code = LastError();
    if (code != ERROR_INVALID_NAME && code != ERROR_DIRECTORY) return code;
    return NoFolder(ParentDirectory(name)) ? win_error::kPathNotFound : code;
}

// Others may read a file that is open here, but nobody may write it.
// Opens into `file`; on any failure the handle is closed again and `file`
// is left as it was.
std::int32_t OpenShared(const std::string& name, DWORD access, DWORD disposition, FileHandle& file)
{
    const HANDLE handle = ::CreateFileW(FromCodePage(name).c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return OpenError(name);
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

// Whether this user may have `access` to the object open on `handle`, as its
// security descriptor says: the system's own answer, asked without opening
// anything for that access. The handle needs READ_CONTROL.
std::int32_t AccessAllowed(HANDLE handle, DWORD access)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD got = ::GetSecurityInfo(
        handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
        nullptr, nullptr, nullptr, nullptr, &descriptor);
    if (got != ERROR_SUCCESS) return static_cast<std::int32_t>(got);
    std::int32_t code = 0;
    HANDLE process = nullptr;
    HANDLE token = nullptr;
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL allowed = FALSE;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process) ||
        !::DuplicateToken(process, SecurityImpersonation, &token) ||
        !::AccessCheck(descriptor, token, access, &mapping, &privileges, &privilegesSize, &granted, &allowed)) {
        code = LastError();
    } else if (!allowed) {
        code = win_error::kAccessDenied;
    }
    if (token != nullptr) ::CloseHandle(token);
    if (process != nullptr) ::CloseHandle(process);
    ::LocalFree(descriptor);
    return code;
}

// Whether the volume `handle` is on may be written at all, as the volume
// says. (Wine says so of no volume: there only writing tells.)
std::int32_t VolumeWritable(HANDLE handle)
{
    DWORD flags = 0;
    if (!::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) return 0;
    return (flags & FILE_READ_ONLY_VOLUME) ? win_error::kAccessDenied : 0;
}

// Whether a file of that name could be made: its directory is there, and is
// a directory on a disk; for a preview also whether this user may add a
// file to it, which a run learns by making the file. "File not found" is
// kept for the templates: a directory that is missing is an invalid file
// name.
std::int32_t FolderTakesNewFile(const std::string& name, bool askAccess)
{
    // Its rights only for a preview: a run may make a file in a folder whose
    // permissions this user may not read.
    const ScopedHandle directory(OpenToLookAt(ParentDirectory(name), askAccess ? READ_CONTROL : 0));
    if (directory.Get() == INVALID_HANDLE_VALUE) {
        const std::int32_t code = OpenError(name);
        return code == win_error::kFileNotFound ? win_error::kPathNotFound : code;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IsDiskFile(directory.Get())) return win_error::kAccessDenied;
    if (!::GetFileInformationByHandle(directory.Get(), &info)) return LastError();
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return win_error::kPathNotFound;
    if (!askAccess) return 0;
    if (const std::int32_t volume = VolumeWritable(directory.Get())) return volume;
    return AccessAllowed(directory.Get(), FILE_ADD_FILE);
}

// What the folder's own list says of `pattern`: 0 when it lists a match,
// otherwise the search's error. Wildcards other than * are no file's name.
DWORD SearchFolder(const std::string& pattern)
{
    if (pattern.find_first_of("?<>\"") != std::string::npos) return ERROR_INVALID_NAME;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(FromCodePage(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return ::GetLastError();
    ::FindClose(search);
    return 0;
}

// True when the folder lists the name, yet it opens to no file: how Wine,
// which shows no reparse point, shows a Unix link to nothing. Its search
// for that exact name ends with "no more files", where a name that is not
// there at all is "file not found".
bool ListedButLeadsNowhere(const std::string& name)
{
    return name.find('*') == std::string::npos && SearchFolder(name) == ERROR_NO_MORE_FILES;
}

// True when the folder lists the name (or, with a *, anything it matches),
// whatever stands there and whoever may open it.
bool Listed(const std::string& pattern) { return SearchFolder(pattern) == 0; }

}  // namespace

// Asked of its attributes and of the folder's list, never by opening it, so
// that neither this user's rights to it nor its kind (a pipe, a device, a
// link that loops) change the answer.
std::int32_t Standing(const std::string& name, Entry& entry)
{
    entry = Entry::kSomething;
    const std::wstring wide = FromCodePage(name);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return 0;
        // Windows shows a link as a reparse point, whether or not its target is there.
        const ScopedHandle target(OpenToLookAt(name));
        if (target.Get() != INVALID_HANDLE_VALUE) return 0;
        const std::int32_t code = LastError();
        if (code == win_error::kFileNotFound || code == win_error::kPathNotFound) entry = Entry::kLinkToNothing;
        return 0;
    }
    const std::int32_t code = LastError();
    if (code == win_error::kFileNotFound || code == win_error::kPathNotFound) {
        entry = ListedButLeadsNowhere(name) ? Entry::kLinkToNothing : Entry::kNothing;
        return 0;
    }
    // Not to be asked of (a link that loops, or leads where this user may
    // not look), yet the folder may list it all the same.
    if (Listed(name)) return 0;
    // Wine lists no entry it cannot look at, yet answers for its name with
    // "cannot resolve" or "access denied" where it would say "not found" of
    // a name that is not there: in a folder this user may list, something
    // stands under the name.
    if (code == win_error::kCantResolveFilename || code == win_error::kAccessDenied) {
        std::string folder = ParentDirectory(name);
        if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
        if (Listed(folder + "*")) return 0;
    }
    entry = Entry::kNothing;
    return code;
}

namespace {

// What a run's open for writing would meet, asked without one: a read-only
// file, or one this user may not write. Another program that writes the
// file the preview's own open meets already (a sharing violation).
std::int32_t WritableWithoutWriting(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return LastError();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return win_error::kAccessDenied;
    if (const std::int32_t volume = VolumeWritable(file)) return volume;
    return AccessAllowed(file, FILE_GENERIC_WRITE);
}

// Windows refuses a read-only file to a write open, administrators too; Wine
// run by root opens it all the same. Refused here, so that a run gives the
// answer its preview gives on every system.
std::int32_t RefusedIfReadOnly(FileHandle& file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(AsHandle(file), &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
        return 0;
    }
    ::CloseHandle(AsHandle(file));
    file = kNoFile;
    return win_error::kAccessDenied;
}

// An output is only written, never read: a file this user may write but not
// read is written all the same. Its attributes tell its identity.
constexpr DWORD kWriteAccess = GENERIC_WRITE | FILE_READ_ATTRIBUTES;

}  // namespace

// DELETE: a file made here can be taken away again through its own handle,
// whatever its name has come to lead to meanwhile. Its folder is looked at
// first, without asking its rights: a run may make a file in a folder whose
// permissions this user may not read.
std::int32_t MakeNew(const std::string& name, FileHandle& file, bool& created)
{
    if (const std::int32_t folder = FolderTakesNewFile(name, false)) return folder;
    const std::int32_t made = OpenShared(name, kWriteAccess | DELETE, CREATE_NEW, file);
    if (made == 0) created = true;
    return made == win_error::kFileNotFound ? win_error::kPathNotFound : made;
}

std::int32_t OpenExisting(const std::string& name, FileHandle& file)
{
    const std::int32_t code = OpenShared(name, kWriteAccess, OPEN_EXISTING, file);
    return code == 0 ? RefusedIfReadOnly(file) : code;
}

std::int32_t LookAtExisting(const std::string& name, FileHandle& file)
{
    FileHandle existing = kNoFile;
    std::int32_t code = OpenShared(name, GENERIC_READ, OPEN_EXISTING, existing);
    // One this user may write but not read is looked at without reading;
    // whether another program holds it then only writing tells.
    if (code == win_error::kAccessDenied) {
        code = OpenShared(name, FILE_READ_ATTRIBUTES | READ_CONTROL, OPEN_EXISTING, existing);
    }
    if (code != 0) return code;
    if (const std::int32_t writable = WritableWithoutWriting(AsHandle(existing))) {
        ::CloseHandle(AsHandle(existing));
        return writable;
    }
    file = existing;
    return 0;
}

std::int32_t DirectoryTakesNewFile(const std::string& name) { return FolderTakesNewFile(name, true); }

std::int32_t Cut(FileHandle file)
{
    if (!::SetFilePointerEx(AsHandle(file), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return LastError();
    return ::SetEndOfFile(AsHandle(file)) ? 0 : LastError();
}

std::int32_t RemoveCreated(const std::string& name, UniqueFile& file)
{
    if (const std::int32_t code = fault::Injected("RemoveCreated")) {
        (void)file.Close();
        return code;
    }
    // Removed when the handle closes: the file itself, not whatever its name
    // leads to by then.
    BY_HANDLE_FILE_INFORMATION made{};
    const bool known = ::GetFileInformationByHandle(AsHandle(file.Get()), &made);
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    const bool marked =
        ::SetFileInformationByHandle(AsHandle(file.Get()), FileDispositionInfo, &disposition, sizeof disposition);
    const std::int32_t code = marked ? 0 : LastError();
    (void)file.Close();  // on the way out of another failure, which is told
    if (!marked || !known) return code;
    // A file system may refuse the removal only at the close, unsaid (Wine
    // in a folder where files may only be added): is the file still there?
    const ScopedHandle named(OpenToLookAt(name));
    BY_HANDLE_FILE_INFORMATION still{};
    if (named.Get() != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(named.Get(), &still) &&
        still.dwVolumeSerialNumber == made.dwVolumeSerialNumber && still.nFileIndexHigh == made.nFileIndexHigh &&
        still.nFileIndexLow == made.nFileIndexLow) {
        return win_error::kAccessDenied;
    }
    return 0;
}

bool SameOpenFile(FileHandle first, FileHandle second)
{
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    return ::GetFileInformationByHandle(AsHandle(first), &a) && ::GetFileInformationByHandle(AsHandle(second), &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

std::uint64_t NameCount(FileHandle file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(AsHandle(file), &info) && info.nNumberOfLinks > 1 ? info.nNumberOfLinks : 1;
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

std::int32_t StateOf(FileHandle file, FileState& state)
{
    if (const std::int32_t code = fault::Injected("StateOf")) return code;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(AsHandle(file), &info)) return LastError();
    state.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    state.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                               info.ftLastWriteTime.dwLowDateTime);
    state.changed = 0;
    return 0;
}

FileHandle StandardHandle(int stream)
{
    static constexpr DWORD kStreams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const HANDLE handle = ::GetStdHandle(kStreams[stream]);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(handle);
}

bool SameFileAsStream(FileHandle file, FileHandle stream)
{
    if (SameOpenFile(file, stream)) return true;
    // Wine names no volume for a stream it was handed as a Unix descriptor
    // (and GetFileInformationByHandle fails on it): there the file's id,
    // with its size and last write time, tells the file.
    FILE_ID_INFO streamId{};
    FILE_ID_INFO fileId{};
    if (!::GetFileInformationByHandleEx(AsHandle(stream), FileIdInfo, &streamId, sizeof streamId) ||
        streamId.VolumeSerialNumber != 0 ||
        !::GetFileInformationByHandleEx(AsHandle(file), FileIdInfo, &fileId, sizeof fileId) ||
        std::memcmp(&streamId.FileId, &fileId.FileId, sizeof fileId.FileId) != 0) {
        return false;
    }
    FILE_BASIC_INFO streamTimes{};
    FILE_BASIC_INFO fileTimes{};
    LARGE_INTEGER streamSize{};
    LARGE_INTEGER fileSize{};
    return ::GetFileInformationByHandleEx(AsHandle(stream), FileBasicInfo, &streamTimes, sizeof streamTimes) &&
           ::GetFileInformationByHandleEx(AsHandle(file), FileBasicInfo, &fileTimes, sizeof fileTimes) &&
           ::GetFileSizeEx(AsHandle(stream), &streamSize) && ::GetFileSizeEx(AsHandle(file), &fileSize) &&
           streamTimes.LastWriteTime.QuadPart == fileTimes.LastWriteTime.QuadPart &&
           streamSize.QuadPart == fileSize.QuadPart;
}

std::ptrdiff_t ReadOnce(FileHandle file, char* buffer, std::size_t capacity)
{
    DWORD read = 0;
    if (!::ReadFile(AsHandle(file), buffer, static_cast<DWORD>(capacity), &read, nullptr)) return -1;
    return static_cast<std::ptrdiff_t>(read);
}

// A read here is never interrupted: one that failed has failed.
ReadResult ReadAgainOrFail(FileHandle, char*, std::size_t) { return {LastError(), 0}; }

std::int32_t ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got)
{
    // A read at an offset moves a synchronous handle's file pointer too:
    // it is put back, so that the next Read goes on where the last one ended.
    const HANDLE handle = AsHandle(file);
    LARGE_INTEGER current{};
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &current, FILE_CURRENT)) return LastError();
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    std::int32_t code = 0;
    if (!::ReadFile(handle, buffer, static_cast<DWORD>(capacity), &read, &at)) {
        code = LastError();
        if (code == win_error::kHandleEof) code = 0;  // at or past the end: nothing to read
    }
    if (!::SetFilePointerEx(handle, current, nullptr, FILE_BEGIN) && code == 0) code = LastError();
    got = read;
    return code;
}

namespace {

std::ptrdiff_t WriteFileOnce(FileHandle file, const char* data, std::size_t size)
{
    DWORD written = 0;
    if (!::WriteFile(AsHandle(file), data, static_cast<DWORD>(size), &written, nullptr)) return -1;
    return static_cast<std::ptrdiff_t>(written);
}

}  // namespace

std::ptrdiff_t WriteOnce(FileHandle file, const char* data, std::size_t size)
{
    if (fault::FailsNow("Write")) return -1;
    return WriteFileOnce(file, data, size);
}

std::int32_t WriteRest(FileHandle file, const char* data, std::size_t size, std::ptrdiff_t taken)
{
    if (const std::int32_t code = fault::HeldFailure()) return code;
    for (;;) {
        if (taken < 0) return LastError();
        if (taken == 0) return win_error::kDiskFull;  // success that moves nothing would loop forever
        data += taken;
        size -= static_cast<std::size_t>(taken);
        if (size == 0) return 0;
        taken = WriteFileOnce(file, data, size);
    }
}

// A failed close has released the handle all the same.
std::int32_t Close(FileHandle file)
{
    const std::int32_t injected = fault::Injected("Close");
    const std::int32_t code = ::CloseHandle(AsHandle(file)) ? 0 : LastError();
    fault::HandleClosed();
    return injected != 0 ? injected : code;
}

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

bool SameNameInFolder(const std::string&, const std::string& first, const std::string& second)
{
    return SameName(first, second);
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
    const std::int32_t code = LastError();
    if (code != ERROR_DIRECTORY && code != ERROR_INVALID_NAME) return code;
    // As the Linux side says it too: a file where the folder should be is a
    // path that leads to no folder, a link to nothing a missing folder.
    const std::string folder = WithoutTrailingSeparators(name);
    const DWORD attributes = ::GetFileAttributesW(FromCodePage(folder).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return win_error::kPathNotFound;
    }
    if (ListedButLeadsNowhere(folder)) return win_error::kFileNotFound;
    return code == ERROR_DIRECTORY ? win_error::kPathNotFound : code;
}

namespace {

// A reparse point's data as the system hands it out, for the two kinds that
// lead to another name: a symbolic link and a junction (mount point).
struct ReparseData {
    ULONG tag;
    USHORT dataLength;
    USHORT reserved;
    USHORT substituteOffset;
    USHORT substituteLength;
    USHORT printOffset;
    USHORT printLength;
    // A symbolic link has flags here, then its names; a junction its names.
};

}  // namespace

std::optional<std::string> LinkTarget(const std::string& nativeName)
{
    // The link itself, not where it leads; no access is needed to read it.
    const ScopedHandle link(
        ::CreateFileW(FromCodePage(nativeName).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (link.Get() == INVALID_HANDLE_VALUE) return std::nullopt;
    alignas(ULONG) char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD got = 0;
    if (!::DeviceIoControl(link.Get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof buffer, &got, nullptr) ||
        got < sizeof(ReparseData)) {
        return std::nullopt;
    }
    ReparseData data{};
    std::memcpy(&data, buffer, sizeof data);
    std::size_t names = sizeof data;
    if (data.tag == IO_REPARSE_TAG_SYMLINK) {
        names += sizeof(ULONG);
    } else if (data.tag != IO_REPARSE_TAG_MOUNT_POINT) {
        return std::nullopt;  // a reparse point of another kind leads to no name
    }
    // The name as the user wrote it; an absolute one in the system's own
    // spelling only ("\??\C:\...") when no such name is kept.
    const bool printed = data.printLength > 0;
    const std::size_t offset = names + (printed ? data.printOffset : data.substituteOffset);
    const std::size_t length = printed ? data.printLength : data.substituteLength;
    if (offset + length > got) return std::nullopt;
    std::wstring target(length / sizeof(wchar_t), L'\0');
    std::memcpy(target.data(), buffer + offset, target.size() * sizeof(wchar_t));
    if (!printed) {
        const std::u16string path = windows_names::SubstituteNameAsPath(std::u16string(target.begin(), target.end()));
        target.assign(path.begin(), path.end());
    }
    try {
        return ToCodePageExactly(target);
    } catch (const Exception&) {
        return std::nullopt;  // a name no file call of this program could reach
    }
}

// Both separators are separators already.
std::string NativeName(const std::string& name) { return name; }

}  // namespace varnholm::os
