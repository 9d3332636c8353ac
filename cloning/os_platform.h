// What each platform file provides; os_file.cpp puts the checks every
// platform shares (and the test hooks) in front of these and exports them as
// the calls of os_file.h.
#pragma once

#include <optional>

#include "os_file.h"

namespace varnholm::os::platform {

std::int32_t OpenOutput(const std::string& name, OutputMode mode, FileHandle& file, bool& created);
std::int32_t Cut(FileHandle file);
std::int32_t RemoveCreated(const std::string& name, UniqueFile& file);
bool SameOpenFile(FileHandle first, FileHandle second);
bool NameLeadsTo(const std::string& name, FileHandle file);
std::uint64_t NameCount(FileHandle file);
std::int32_t OpenForReading(const std::string& name, FileHandle& file);
std::int32_t StateOf(FileHandle file, FileState& state);
// The handle of standard input (0), output (1) or error (2), or kNoFile.
FileHandle StandardHandle(int stream);
std::ptrdiff_t ReadOnce(FileHandle file, char* buffer, std::size_t capacity);
ReadResult ReadAgainOrFail(FileHandle file, char* buffer, std::size_t capacity);
std::int32_t ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got);
std::ptrdiff_t WriteOnce(FileHandle file, const char* data, std::size_t size);
std::int32_t WriteRest(FileHandle file, const char* data, std::size_t size, std::ptrdiff_t taken);
std::int32_t Close(FileHandle file);
bool SameFile(const std::string& first, const std::string& second);
// True when the two names, already resolved to a directory and a file name
// each, name one directory entry as this system compares names.
bool SameName(const std::string& first, const std::string& second);
// True when the two file names name one entry of `folder` as that folder
// compares names: a folder may fold letter case where the system does not.
bool SameNameInFolder(const std::string& folder, const std::string& first, const std::string& second);
std::string NativeName(const std::string& name);
// 0, or the code that refuses a name this system would not take for a file
// of its own (123 for a stream of a file on Windows).
std::int32_t NameError(const std::string& name);
std::string DeviceName(const std::string& name);
std::int32_t ChangeDirectory(const std::string& name);
bool IsLinkToNothing(const std::string& name);
std::int32_t Standing(const std::string& name);
// Which of the program's standard streams `file` is the very file of, by
// identity (0, 1, 2), or -1 for none. Shared by both systems (os_file.cpp).
int StandardStreamOf(FileHandle file);
// Whether `file` is open on the file that the standard stream `stream` is.
bool SameFileAsStream(FileHandle file, FileHandle stream);
// Where the link `nativeName` points, as it is written in the link (relative
// to its directory, or absolute), or nothing when the name is no link.
std::optional<std::string> LinkTarget(const std::string& nativeName);

}  // namespace varnholm::os::platform
