// varnholm-start.exe FILE-OR-FOLDER: starts Varnholm.exe, which sits beside
// it, in the folder given, or in the folder of the file given. Explorer's
// "Open with" on a template and the folder verbs the installer registers run
// it: Varnholm itself reads no arguments and works in the folder it starts
// in, and no registry entry alone sets that folder on every Windows.
#include <windows.h>

#include <string>

namespace {

// The folder to start in: the path itself when it is a folder, else the
// folder it lies in.
std::wstring FolderOf(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
    const std::wstring::size_type slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return L".";
    // "C:\ProgA.eww" lies in "C:\", not in the drive's working folder "C:".
    if (slash == 2 && path[1] == L':') return path.substr(0, 3);
    return path.substr(0, slash);
}

// Varnholm.exe in this program's own folder.
std::wstring Program()
{
    std::wstring self(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    self.resize(length);
    return self.substr(0, self.find_last_of(L"\\/") + 1) + L"Varnholm.exe";
}

void Tell(const std::wstring& text) { ::MessageBoxW(nullptr, text.c_str(), L"Varnholm", MB_OK | MB_ICONERROR); }

// The system's own words for an error code.
std::wstring SystemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = text != nullptr ? text : L"error " + std::to_wstring(error);
    if (text != nullptr) ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
    return message;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr || count != 2) {
        Tell(L"varnholm-start.exe starts Varnholm in a folder: give it one file or folder.");
        return 2;
    }
    const std::wstring folder = FolderOf(arguments[1]);
    ::LocalFree(arguments);
    const std::wstring program = Program();
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                          &startup, &started)) {
        Tell(L"Varnholm could not be started in " + folder + L": " + SystemMessage(::GetLastError()));
        return 1;
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return 0;
}
