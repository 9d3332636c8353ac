// Failures of the cloning command. Every failed file operation becomes an
// EInOutError whose message depends only on its (Windows) system error code,
// so a user sees the same words whatever platform Varnholm runs on.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace varnholm {

// The general failure the window shows: a message and nothing else.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Windows system error codes that the file layer reports. They are used on
// every platform so that "I/O error N" means the same thing everywhere.
namespace win_error {
inline constexpr std::int32_t kFileNotFound = 2;
inline constexpr std::int32_t kPathNotFound = 3;
inline constexpr std::int32_t kTooManyOpenFiles = 4;
inline constexpr std::int32_t kAccessDenied = 5;
inline constexpr std::int32_t kInvalidHandle = 6;
inline constexpr std::int32_t kNotEnoughMemory = 8;
inline constexpr std::int32_t kGenFailure = 31;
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

// The words shown for a system error code.
std::string InOutErrorMessage(std::int32_t errorCode);

class EInOutError : public Exception {
public:
    // fileName is the name the failed operation was given; the message does
    // not include it, but the command line prints it in front.
    EInOutError(std::int32_t errorCode, std::string fileName);

    std::int32_t ErrorCode() const { return errorCode_; }
    const std::string& FileName() const { return fileName_; }

private:
    std::int32_t errorCode_;
    std::string fileName_;
};

// Raised before anything is touched when a project name would make an output
// file the very file its template is read from.
class ETemplateOverwrite : public Exception {
public:
    ETemplateOverwrite(const std::string& templateName, const std::string& outputName);

    const std::string& TemplateName() const { return templateName_; }

private:
    std::string templateName_;
};

}  // namespace varnholm
