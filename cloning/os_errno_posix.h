// How the Linux side turns errno into the Windows system error codes that
// EInOutError carries. Exposed so that the table can be tested on its own.
#pragma once

#include <cstdint>
#include <string>

namespace varnholm::os::posix {

// nativeName is the name the failed call was given (with slashes); it decides
// between "file not found" and "path not found" for ENOENT.
std::int32_t WindowsErrorFromErrno(int err, const std::string& nativeName);

// The directory a native name lies in ("." for a bare name).
std::string ParentDirectory(const std::string& nativeName);

}  // namespace varnholm::os::posix
