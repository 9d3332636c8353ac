// The Win32 side of the operating-system interface: the ANSI file calls, so
// that names and bytes pass untranslated, with the share modes Varnholm has
// always used. GetLastError() is the failure code as it stands.

#include <windows.h>

#include "in_out_error.h"
#include "os_platform.h"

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

// Others may read a file that is open here, but nobody may write it.
std::int32_t OpenShared(const std::string& name, DWORD access, DWORD disposition, HANDLE& handle)
{
    handle = ::CreateFileA(name.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    return handle == INVALID_HANDLE_VALUE ? LastError() : 0;
}

}  // namespace

std::int32_t CreateEmpty(const std::string& name)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    // CREATE_ALWAYS cuts an existing file only when the share modes of those
    // holding it allow the open at all.
    if (const std::int32_t code = OpenShared(name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, handle)) {
        return code;
    }
    return ::CloseHandle(handle) ? 0 : LastError();
}

std::int32_t OpenForReading(const std::string& name, FileHandle& file)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (const std::int32_t code = OpenShared(name, GENERIC_READ, OPEN_EXISTING, handle)) return code;
    file = reinterpret_cast<FileHandle>(handle);
    return 0;
}

std::int32_t OpenForAppending(const std::string& name, FileHandle& file)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (const std::int32_t code = OpenShared(name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, handle)) {
        return code;
    }
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_END)) {
        const std::int32_t code = LastError();
        ::CloseHandle(handle);
        return code;
    }
    file = reinterpret_cast<FileHandle>(handle);
    return 0;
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

std::int32_t SizeHint(FileHandle file, std::uint64_t& size)
{
    LARGE_INTEGER bytes{};
    if (!::GetFileSizeEx(AsHandle(file), &bytes)) return LastError();
    size = static_cast<std::uint64_t>(bytes.QuadPart);
    return 0;
}

std::int32_t Close(FileHandle file) { return ::CloseHandle(AsHandle(file)) ? 0 : LastError(); }

bool SameFile(const std::string& first, const std::string& second)
{
    // No access and every share mode: looking never disturbs anyone, and
    // backup semantics let a directory be looked at too.
    const auto open = [](const std::string& name) {
        return ::CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    const ScopedHandle a(open(first));
    const ScopedHandle b(open(second));
    BY_HANDLE_FILE_INFORMATION infoA{};
    BY_HANDLE_FILE_INFORMATION infoB{};
    return a.Get() != INVALID_HANDLE_VALUE && b.Get() != INVALID_HANDLE_VALUE &&
           ::GetFileInformationByHandle(a.Get(), &infoA) && ::GetFileInformationByHandle(b.Get(), &infoB) &&
           infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
           infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}

}  // namespace varnholm::os::platform
