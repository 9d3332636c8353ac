#include "in_out_error.h"

#include <utility>

namespace varnholm {

std::string InOutErrorMessage(std::int32_t errorCode)
{
    switch (errorCode) {
    case win_error::kFileNotFound: return "File not found";
    case win_error::kPathNotFound: return "Invalid filename";
    case win_error::kTooManyOpenFiles: return "Too many open files";
    case win_error::kAccessDenied: return "File access denied";
    default: return "I/O error " + std::to_string(errorCode);
    }
}

EInOutError::EInOutError(std::int32_t errorCode, std::string fileName)
    : Exception(InOutErrorMessage(errorCode)), errorCode_(errorCode), fileName_(std::move(fileName))
{
}

ETemplateOverwrite::ETemplateOverwrite(const std::string& templateName, const std::string& outputName)
    : Exception("The output file " + outputName + " is the template " + templateName +
                " itself; choose another project name"),
      templateName_(templateName)
{
}

}  // namespace varnholm
