// Bytes of a long line that the copy lets go of before it can tell where
// they go, to be had again from the template once it can: so a line of any
// length is copied in the memory of a few pieces. Both the copy of long
// lines (a stretch that waits for a higher marker) and the preview (a line's
// head before its name) let bytes go through this one helper.
//
// What must stay true: the bytes had again are the bytes first read. No
// program may write the template while it is open, but on POSIX that lock
// only advises; so a digest of the bytes is taken as they are let go and
// compared with one of the bytes read again, and a difference is the
// template's change, never a success.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "in_out_error.h"
#include "line_files.h"

namespace varnholm {

// A digest of bytes that come in pieces of any sizes: the same bytes give
// the same digest however they are cut. Blocks of four words go to four
// lanes that do not wait for each other; each word changes its lane
// one-to-one, and each lane the value, so a change of any one word of a
// stretch is always seen.
class BytesDigest {
public:
    void Add(std::string_view bytes)
    {
        const char* at = bytes.data();
        std::size_t size = bytes.size();
        if (filled_ != 0) {
            const std::size_t taken = std::min(size, kBlock - filled_);
            std::memcpy(block_ + filled_, at, taken);
            filled_ += taken;
            at += taken;
            size -= taken;
            if (filled_ < kBlock) return;
            MixBlock(block_);
            filled_ = 0;
        }
        for (; size >= kBlock; at += kBlock, size -= kBlock) MixBlock(at);
        std::memcpy(block_, at, size);
        filled_ = size;
    }
    // The digest of every byte added, as a value that two readings compare.
    std::uint64_t Value() const
    {
        BytesDigest last = *this;
        std::memset(last.block_ + filled_, 0, kBlock - filled_);
        last.MixBlock(last.block_);
        std::uint64_t value = filled_;
        for (const std::uint64_t lane : last.lanes_) value = Mixed(value, lane);
        return value;
    }

private:
    static constexpr std::size_t kBlock = 4 * sizeof(std::uint64_t);
    static std::uint64_t Mixed(std::uint64_t state, std::uint64_t word)
    {
        return std::rotl((state ^ word) * 0x9e3779b97f4a7c15ULL, 29);
    }
    void MixBlock(const char* at)
    {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            std::uint64_t word;
            std::memcpy(&word, at + lane * sizeof word, sizeof word);
            lanes_[lane] = Mixed(lanes_[lane], word);
        }
    }

    std::uint64_t lanes_[4] = {0x2545f4914f6cdd1dULL, 0x9e3779b97f4a7c15ULL, 0xbf58476d1ce4e5b9ULL,
                               0x94d049bb133111ebULL};
    char block_[kBlock] = {};  // the bytes of a block not yet mixed in
    std::size_t filled_ = 0;   // how many
};

class LetGoBytes {
public:
    // The next bytes, in the template's order.
    void LetGo(std::string_view bytes)
    {
        digest_.Add(bytes);
        size_ += bytes.size();
    }
    std::uint64_t Size() const { return size_; }

    // Reads every byte let go once more from `source`, where they end at
    // `end`, and hands them to `take` in pieces; then none is let go. Throws
    // ETemplateChanged once they are read, if they are not the bytes first
    // read.
    template <typename Take>
    void GiveBack(LineReader& source, std::uint64_t end, Take take)
    {
        BytesDigest again;
        source.ReadAgain(end - size_, end, [&](std::string_view bytes) {
            again.Add(bytes);
            take(bytes);
        });
        const bool same = again.Value() == digest_.Value();
        Forget();
        if (!same) throw ETemplateChanged(source.Name());
    }
    // None is let go any more.
    void Forget() { *this = LetGoBytes(); }

private:
    BytesDigest digest_;
    std::uint64_t size_ = 0;
};

}  // namespace varnholm
