// Text files read and written line by line, through 128-byte buffers.
//
// Line rules for reading: a CR ends a line, and an LF right after it belongs
// to that line break; an LF on its own is an ordinary byte; a Ctrl-Z (26) is
// the logical end of the file, and nothing from it onward is read; the last
// line needs no line break, and a final line break adds no empty line.
// Every written line ends in CR LF. Bytes are never transcoded.
//
// Every operation either completes or throws EInOutError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "in_out_error.h"
#include "os_file.h"

namespace varnholm {

inline constexpr std::size_t kLineBufferSize = 128;

class LineReader {
public:
    // Opens an existing file for reading; a missing one fails with code 2.
    void Open(const std::string& name);

    // True when no further line can be read. Looks one byte ahead, so it
    // may itself fail with a read error.
    bool AtEnd();

    // The next line without its line break. A line too long for the
    // memory that can be had throws ELineTooLong.
    std::string ReadLine();
    // The same into `line`, reusing its storage as long as it is not far
    // larger than the line.
    void ReadLine(std::string& line);

    // The next line as a view, valid until the next call on this reader:
    // into the reader's own buffer where the line lies within one buffer
    // load, which saves copying it, otherwise into `storage`.
    std::string_view ReadLineView(std::string& storage);

    void Close();

private:
    // True when an unread byte is in the buffer, refilling it if need be.
    bool HasByte();
    void ReadLineInto(std::string& line);
    // The first CR or Ctrl-Z from begin on in the buffer, or its end.
    const char* FindLineStop(const char* begin) const;

    os::UniqueFile file_;
    std::string name_;
    char buffer_[kLineBufferSize];
    std::size_t fill_ = 0;      // bytes of buffer_ that hold file data
    std::size_t position_ = 0;  // the next unread byte of buffer_
    std::size_t ctrlZ_ = 0;     // the first Ctrl-Z of buffer_, or fill_
    bool physicalEnd_ = false;  // a read has returned 0 bytes
};

class LineWriter {
public:
    LineWriter() = default;
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    // Writes what is still buffered, as far as it can, and closes the file:
    // the lines written before a failure elsewhere are not lost.
    ~LineWriter();

    // Creates the file, or cuts an existing one to length 0, and closes it.
    static void CreateEmpty(const std::string& name);

    // Creates the file, which must not exist yet (code 80), and closes it.
    static void CreateNew(const std::string& name);

    // Opens an existing file for writing at its end; a missing one fails
    // with code 2.
    void OpenForAppend(const std::string& name);

    // Appends the line followed by CR LF.
    void WriteLine(std::string_view line);
    // Appends one line given in pieces, followed by CR LF; a line with a
    // name inserted need not be copied together first.
    void WriteLine(std::initializer_list<std::string_view> pieces);

    // Writes what is left in the buffer, then closes the file. The handle is
    // released even when that last write fails.
    void Close();

private:
    void Append(const char* data, std::size_t size);
    // Writes the buffer out and empties it, also when the write fails, so
    // that a failed write is never repeated.
    std::int32_t FlushBuffer();

    os::UniqueFile file_;
    std::string name_;
    char buffer_[kLineBufferSize];
    std::size_t fill_ = 0;
};

}  // namespace varnholm
