// Failures of the cloning command. Every failed file operation becomes an
// EInOutError whose message depends only on its (Windows) system error code,
// so a user sees the same words whatever platform Varnholm runs on.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace varnholm {

// The general failure the window shows: a message and nothing else.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    std::string Message() const { return message_; }

    // Adds what went wrong on the way out of this failure, such as a file
    // that could not be taken away again, as a sentence of its own.
    void AddSentence(const std::string& sentence) { message_ += ". " + sentence; }

private:
    std::string message_;
};

// The words shown for a system error code.
std::string InOutErrorMessage(std::int32_t errorCode);

// The sentence added to a failure when a file the run made could not be
// taken away again.
std::string MadeFileStays(const std::string& fileName, std::int32_t errorCode);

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
// file the very file its template is read from (the same directory entry, or
// the same file reached through a link).
class ETemplateOverwrite : public Exception {
public:
    ETemplateOverwrite(const std::string& templateName, const std::string& outputName);

    const std::string& TemplateName() const { return templateName_; }

private:
    std::string templateName_;
};

// Raised before anything is touched when the two outputs would be one file,
// so that the project file would silently replace the workspace file.
class EOutputsSameFile : public Exception {
public:
    EOutputsSameFile(const std::string& firstOutput, const std::string& secondOutput);
};

// Raised before anything is touched when the system would open a device in
// place of an output file (NUL.eww, com1.x.eww on Windows), so that the bytes
// would vanish, or a port would be opened, while the user waits for files.
class EDeviceName : public Exception {
public:
    EDeviceName(const std::string& outputName, const std::string& device);
};

// Raised when the project name holds characters that the system's code page
// cannot hold exactly: any stand-in the system chose would give the files
// another name than the one typed, or put them in another folder.
class ENotInCodePage : public Exception {
public:
    // subject: what holds the characters ("The project name").
    ENotInCodePage(const std::string& subject, unsigned codePage);
};

// Raised before anything is touched when an output is there already and the
// run was asked to keep existing files.
class EOutputExists : public Exception {
public:
    explicit EOutputExists(const std::string& outputName);
};

// Raised before anything is touched when an output's name is a link to a
// file that does not exist: writing through it would make a file the user
// never named, wherever the link points.
class EDanglingLink : public Exception {
public:
    explicit EDanglingLink(const std::string& outputName);
};

// Raised when an output's name no longer leads to the file the run wrote
// through it: another program removed it, or put another file under its
// name, while it was written. Success would promise a file that is not there.
class EOutputReplaced : public Exception {
public:
    explicit EOutputReplaced(const std::string& outputName);
};

// Raised before anything is touched when an output is the very file this
// program's standard input, output or error is open on (`varnholm-cli P >
// P.eww`): the lines written through the output and the program's own words
// would overwrite each other.
class EOutputIsStandardStream : public Exception {
public:
    // stream: 0 for standard input, 1 for standard output, 2 for standard error.
    EOutputIsStandardStream(const std::string& outputName, int stream);
};

// Raised when a template's bytes changed while it was read (another program
// wrote, cut or lengthened it): what was made from it matches neither its
// old bytes nor its new ones, so it is never told a success.
class ETemplateChanged : public Exception {
public:
    explicit ETemplateChanged(const std::string& templateName);
};

// Raised by a read or a cut once a signal asked the run to stop
// (os_process.h): the run ends there as after a failed read, and tells it
// as an EStopped, with what it knows of the output it was writing.
class EStopAsked : public Exception {
public:
    EStopAsked();
};

// Raised when a signal (Ctrl+C, a hang-up, a quit, a terminate) stopped the
// run: the output being written holds the lines written before it, as after
// a failed write, or was not written at all.
class EStopped : public Exception {
public:
    // holdsPart: outputName holds only part of its lines; otherwise its
    // writing had not begun, and it is as it was before the run.
    EStopped(int signal, const std::string& signalName, const std::string& outputName, bool holdsPart);

    int Signal() const { return signal_; }

private:
    int signal_;
};

// Raised before anything is touched when a template is the very file this
// program's standard output or error is open on (`varnholm-cli P >>
// ProgA.eww`): the program's own words would go into the template it reads.
class ETemplateIsStandardStream : public Exception {
public:
    // stream: 1 for standard output, 2 for standard error.
    ETemplateIsStandardStream(const std::string& templateName, int stream);
};

// Every message a failure can carry, one of each kind, as the user's pages
// list them: NAME for the project name, N for any other error number. The
// pages are checked against it, so a message added here and not there is
// caught.
std::vector<std::string> EveryMessage();

}  // namespace varnholm
