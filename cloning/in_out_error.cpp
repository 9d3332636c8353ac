#include "in_out_error.h"

#include <utility>

#include "os_file.h"

namespace varnholm {

std::string InOutErrorMessage(std::int32_t errorCode)
{
    // A code without a case keeps its number, so 112 gives "I/O error 112". Success has no case
    // either: 0 would read "I/O error 0", so test for it before coming here.
    switch (errorCode) {
    case os::win_error::kFileNotFound:
        return "File not found";
    case os::win_error::kPathNotFound:
        return "Invalid filename";
    case os::win_error::kTooManyOpenFiles:
        return "Too many open files";
    case os::win_error::kAccessDenied:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(errorCode);
    }
}

std::string MadeFileStays(const std::string& fileName, std::int32_t errorCode)
{
    // No full stop at the end, as in the other messages: AddSentence puts ". " in front of what it
    // appends.
    return fileName + ", which this run made, could not be taken away again: " + InOutErrorMessage(errorCode);
}

// The message is made from the code alone; the name is only kept beside it, for FileName().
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

EOutputsSameFile::EOutputsSameFile(const std::string& firstOutput, const std::string& secondOutput)
    : Exception("The output files " + firstOutput + " and " + secondOutput +
                " are one and the same file; choose another project name")
{
}

EDeviceName::EDeviceName(const std::string& outputName, const std::string& device)
    : Exception("The output file " + outputName + " would be the device " + device +
                " of Windows, not a file; choose another project name")
{
}

ENotInCodePage::ENotInCodePage(const std::string& subject, unsigned codePage)
    : Exception(subject + " holds characters that this system's code page (" + std::to_string(codePage) +
                ") cannot hold exactly; choose another name")
{
}

EOutputExists::EOutputExists(const std::string& outputName)
    : Exception("The output file " + outputName + " exists already and is kept as it is")
{
}

EDanglingLink::EDanglingLink(const std::string& outputName)
    : Exception("The output file " + outputName + " is a link to a file that does not exist; it is not written through")
{
}

EOutputReplaced::EOutputReplaced(const std::string& outputName)
    : Exception("The output file " + outputName + " was removed or replaced by another program while it was written")
{
}

// Any stream other than 0 and 1 is worded as "error".
EOutputIsStandardStream::EOutputIsStandardStream(const std::string& outputName, int stream)
    : Exception("The output file " + outputName + " is this program's own standard " +
                (stream == 0   ? "input"
                 : stream == 1 ? "output"
                               : "error") +
                "; send that elsewhere or choose another project name")
{
}

ETemplateChanged::ETemplateChanged(const std::string& templateName)
    : Exception("The template " + templateName +
                " was changed by another program while it was read; run again once nothing writes it")
{
}

EStopAsked::EStopAsked() : Exception("The run was asked to stop") {}

EStopped::EStopped(int signal, const std::string& signalName, const std::string& outputName, bool holdsPart)
    : Exception(
          "The run was stopped by " + signalName +
          (holdsPart ? "; " + outputName + " holds only part of its lines" : " before " + outputName + " was written")),
      signal_(signal)
{
}

ETemplateIsStandardStream::ETemplateIsStandardStream(const std::string& templateName, int stream)
    : Exception("The template " + templateName + " is this program's own standard " +
                (stream == 1 ? "output" : "error") + "; send that elsewhere")
{
}

std::vector<std::string> EveryMessage()
{
    std::vector<std::string> messages;
    for (const std::int32_t code : {os::win_error::kFileNotFound, os::win_error::kPathNotFound,
                                    os::win_error::kTooManyOpenFiles, os::win_error::kAccessDenied}) {
        messages.push_back(InOutErrorMessage(code));
    }
    // The numbers a user meets most, and the rest.
    for (const char* number : {"32", "112", "123", "N"}) messages.push_back(std::string("I/O error ") + number);
    messages.push_back(ETemplateOverwrite("ProgA.eww", "NAME.eww").what());
    messages.push_back(EOutputsSameFile("NAME.eww", "NAME.ewp").what());
    messages.push_back(EDeviceName("NUL.eww", "NUL").what());
    messages.push_back(ENotInCodePage("The project name", 1252).what());
    messages.push_back(EOutputExists("NAME.eww").what());
    messages.push_back(EDanglingLink("NAME.eww").what());
    messages.push_back(EOutputReplaced("NAME.eww").what());
    messages.push_back(EOutputIsStandardStream("NAME.eww", 1).what());
    messages.push_back(ETemplateChanged("ProgA.eww").what());
    messages.push_back(ETemplateIsStandardStream("ProgA.eww", 1).what());
    messages.push_back(EStopped(2, "SIGINT", "NAME.eww", true).what());
    messages.push_back(EStopped(2, "SIGINT", "NAME.eww", false).what());
    messages.push_back(MadeFileStays("NAME.eww", os::win_error::kAccessDenied));
    return messages;
}

}  // namespace varnholm
