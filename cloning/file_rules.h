// The rules every system shares for touching files, above the calls of
// os_file.h that answer for one system each: which names never reach a
// system call, how an output is opened for a run or looked at for its
// preview, when a stop asked for refuses a read or a cut, and what a file's
// identity says of the program's standard streams and of directory entries.
//
// Codes are the system's, as os_file.h gives them; what is a decision rather
// than a failure of the system (a link to nothing, a stop asked for) is
// raised as the exception that tells it.
#pragma once

#include <cstdint>
#include <string>

#include "os_file.h"

namespace varnholm::files {

// How an output is opened.
enum class OutputMode {
    kOpenOrCreate,  // an existing file as it is, a missing one made
    kCreateNew,     // only where no entry of that name is: one that stands
                    // there, whatever it is, fails with code 80 unopened
    kLookOnly,      // as kOpenOrCreate would, but nothing is made: an existing
                    // file is opened for reading only, after the checks a
                    // write open would make, as far as the system tells them
                    // without one; for a missing one, `file` stays kNoFile
                    // once it is known that it could be made there
    kLookForNew,    // as kCreateNew would, but nothing is made or opened
};

// Opens an output as `mode` says: its handle goes to `file`, held so that
// others may read the file but not write it, and `created` tells whether
// this call made it. A name that is a link to nothing raises EDanglingLink
// in every mode, nothing made or opened: writing through it would make a
// file the user never named. When a failure comes after this call made the
// file, `file` holds it all the same, with `created`, for the caller to take
// away (os::RemoveCreated).
std::int32_t OpenOutput(const std::string& name, OutputMode mode, os::FileHandle& file, bool& created);

// Opens an existing file for reading; others may read it but not write it.
std::int32_t OpenForReading(const std::string& name, os::FileHandle& file);

// Cuts an open output to length 0; raises EStopAsked, cutting nothing, once
// a signal asked the run to stop (os_process.h).
std::int32_t Cut(os::FileHandle file);

// One read of a load, as os::ReadOnce; once a signal asked the run to stop,
// it reads nothing, and ReadAgainOrFail raises EStopAsked. Hot, as
// os::ReadOnce is.
[[gnu::hot]] std::ptrdiff_t ReadOnce(os::FileHandle file, char* buffer, std::size_t capacity);
[[gnu::cold]] os::ReadResult ReadAgainOrFail(os::FileHandle file, char* buffer, std::size_t capacity);

// Reads up to capacity bytes; got == 0 marks the end of the file. Inline:
// the one call made once a load, and only what is rare goes on to another.
inline os::ReadResult Read(os::FileHandle file, char* buffer, std::size_t capacity)
{
    const std::ptrdiff_t got = ReadOnce(file, buffer, capacity);
    if (got >= 0) [[likely]]
        return {0, static_cast<std::size_t>(got)};
    return ReadAgainOrFail(file, buffer, capacity);
}

// As os::ReadAt, raising EStopAsked, reading nothing, once a signal asked
// the run to stop.
std::int32_t ReadAt(os::FileHandle file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got);

// What stands under the name (os::Standing); a device's name stands for no
// file of the folder, and is not looked at. A failure to tell is no answer
// and counts as nothing: the open that follows meets what the look met.
os::Entry EntryUnder(const std::string& name);

// True when both names exist and denote one file (os::SameFile). Never fails.
bool SameFile(const std::string& first, const std::string& second);

// True when both names lead to the same directory entry, whether or not it
// exists: through any links, the same directory and the same file name as
// the folder compares names (regardless of letter case on Windows, and on
// POSIX in a folder that folds case).
bool SameEntry(const std::string& first, const std::string& second);

// True when `name` leads to the very file that `file` is open on; false for
// no file at all. Never fails.
bool NameLeadsTo(const std::string& name, os::FileHandle file);

// Which of the program's standard streams `file` is the very file of, by
// identity: 0 for input, 1 for output, 2 for error, or -1 for none.
int StandardStreamOf(os::FileHandle file);

// The device the system opens in place of a file of that name, or empty
// (os::DeviceName).
std::string DeviceName(const std::string& name);

// Makes `name` the working directory (os::ChangeDirectory).
std::int32_t ChangeDirectory(const std::string& name);

}  // namespace varnholm::files
