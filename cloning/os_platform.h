// What each platform file provides; os_file.cpp puts the fault-injection
// check in front of these and exports them as the calls of os_file.h.
#pragma once

#include "os_file.h"

namespace varnholm::os::platform {

std::int32_t CreateEmpty(const std::string& name);
std::int32_t OpenForReading(const std::string& name, FileHandle& file);
std::int32_t OpenForAppending(const std::string& name, FileHandle& file);
std::int32_t Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got);
std::int32_t Write(FileHandle file, const char* data, std::size_t size);
std::int32_t SizeHint(FileHandle file, std::uint64_t& size);
std::int32_t Close(FileHandle file);
bool SameFile(const std::string& first, const std::string& second);

}  // namespace varnholm::os::platform
