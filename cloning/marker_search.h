// Where a line gets the project name: in front of the first occurrence of
// the first marker, in list order, that the line contains. This runs once a
// line, so what it needs is worked out once a phase and the search is here,
// where the copy loop can inline it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "byte_vectors.h"

namespace varnholm {

// A phase's markers, with what finding them needs worked out once rather
// than once a line.
class MarkerSearch {
    // The vectors its compares use: the baseline every processor runs.
    using Vectors = vectors::Baseline;

public:
    // A marker of the list and where it starts; index == Count() for none.
    struct Found {
        std::size_t index;
        std::size_t position;
    };

    explicit MarkerSearch(std::span<const std::string_view> markers);

    std::size_t Count() const { return markers_.size(); }
    std::size_t LongestMarker() const { return longest_; }

    // Where the name goes into the line: in front of the first occurrence of
    // the first marker (in list order) the line contains; npos for none.
    // Here, as it runs once a line.
    std::size_t InsertionPoint(std::string_view line) const
    {
        return FirstIn(line, line.size(), markers_.size()).position;
    }
    // The same for a line whose kReadPast bytes behind it may be read (a
    // line in the reader's window): the line a block at a time, its last
    // block too, with no call and no look at its length but one.
    static constexpr std::size_t kReadPast = 32 + 3;
    std::size_t InsertionPointReadingPast(std::string_view line) const
    {
        if (!fourOfFour_) return InsertionPoint(line);
        const char* const begin = line.data();
        const char* const end = begin + line.size();
        Found found{markers_.size(), std::string_view::npos};
        for (std::size_t block = 0; block < line.size() && found.index > 0; block += kBlock) {
            const std::size_t left = line.size() - block;
            std::uint32_t hits = Candidates(begin + block, kBlock);
            // Most first bytes of a real line (its ordinary dots) are told
            // apart from a marker by the markers' telling byte, as the copy
            // of whole lines tells them.
            if (byBlock_ && hits != 0) hits &= Telling(begin + block + tellingOffset_);
            LookAt(left < kBlock ? hits & Below(left) : hits, begin, block, end, found);
        }
        return found.position;
    }

    // For a line that is not all there yet: of the markers before `before`
    // in the list, the first one that starts at one of the first `starts`
    // positions of `text`, and its first such start. A marker is looked for
    // only as far as `text` goes, so the caller lets `starts` cover only
    // positions that every marker fits behind, or the line's end.
    Found FirstIn(std::string_view text, std::size_t starts, std::size_t before) const
    {
        if (!fourOfFour_) return FirstOfAny(text, starts, before);
        // Four-byte markers that all start alike (".d79", ".sim", ...), as the
        // program's own are, are looked for
        // in one pass over the line rather than one pass each: the line is
        // read a block at a time for their first byte, and each candidate
        // is compared with the markers before the best one found so far.
        // Real templates have several ordinary dots a line, so a candidate
        // must cost a few instructions, not a call.
        const char* const begin = text.data();
        const char* const end = begin + text.size();
        Found found{before, std::string_view::npos};
        // Many lines hold no candidate at all: the library's scan tells that
        // fastest, and where the first one is.
        const void* const first = std::memchr(begin, static_cast<unsigned char>(first_), starts);
        if (first == nullptr) return found;
        std::size_t block = static_cast<std::size_t>(static_cast<const char*>(first) - begin);
        // Often the first candidate is the first marker itself.
        LookAt(1, begin, block, end, found);
        for (++block; block + kBlock <= starts && found.index > 0; block += kBlock) {
            LookAt(Candidates(begin + block, kBlock), begin, block, end, found);
        }
        if (block >= starts || found.index == 0) return found;
        // The last few starts, fewer than a block: the block that ends with
        // the text, less the starts looked at already or not to be looked at.
        if (text.size() >= kBlock) {
            const std::size_t from = std::min(block, text.size() - kBlock);
            const std::uint32_t wanted = Below(starts - from) & ~Below(block - from);
            LookAt(Candidates(begin + from, kBlock) & wanted, begin, from, end, found);
            return found;
        }
        // A text shorter than a block, without reading past it.
        for (std::size_t size = kBlock / 2; size >= 4 && found.index > 0; size /= 2) {
            if (block + size > starts) continue;
            LookAt(Candidates(begin + block, size), begin, block, end, found);
            block += size;
        }
        for (; block < starts && found.index > 0; ++block) {
            if (begin[block] == first_) LookAt(1, begin, block, end, found);
        }
        return found;
    }

    // True when the markers are the common kind that lines in a window can
    // be searched for a block at a time, together with their ends: up to
    // four, of four bytes each, all starting alike, none holding a CR, and
    // at one place after the first no more than two bytes among them.
    bool SearchesByBlock() const { return byBlock_; }
    // What a scan of lines for their ends and for the places a marker can
    // start compares bytes with, and how it names the marker found at one.
    struct BlockScan {
        // CR and LF, read from this object rather than written as constants:
        // GCC would build a constant's vector anew in the scan's loop, once a
        // block, rather than keep it in a register or on the stack.
        char lineEnd;
        char lineFeed;
        char first;
        // The markers' byte at `offset` is one of these two; it is the one
        // byte of theirs that the fewest values cover, and so tells best
        // which of the markers' first bytes in a line are no marker.
        char telling[2];
        std::size_t offset;
        // Each marker's four bytes, one lane each; a lane past the markers
        // holds the first marker's, which the first lane wins over.
        Vectors::Bytes words;

        // The markers that start at `at`, whose 16 bytes the caller may
        // read: lane i for the list's marker i; a lane past the list answers
        // only with the first. One compare with all the markers at once, and
        // no table to hold in a register: it runs once a place.
        std::uint32_t MarkersAt(const char* at) const { return Vectors::SameWordsAt(at, words); }
    };
    // The lane past every marker's: as many lanes as the scan by block has markers.
    static constexpr std::uint8_t kNoMarker = 4;
    BlockScan Scan() const
    {
        return {lineEnd_, lineFeed_, first_, {telling_[0], telling_[1]}, tellingOffset_, markerWords_};
    }

    // True when a marker before `before` in the list may start where `rest`
    // starts: the marker is there whole, or `rest` ends inside it.
    bool MayStartAt(std::string_view rest, std::size_t before) const;

private:
    // Whether the four bytes at `at` are one of the four-byte markers before
    // found.index, whose words are `words`; if so, it is the one found. The
    // first marker of the list, the most common, decides alone.
    static void LookAtWord(const char* at, std::size_t position, std::int32_t firstWord, Vectors::Bytes words,
                           Found& found)
    {
        std::int32_t word;
        std::memcpy(&word, at, sizeof word);
        if (word == firstWord) {
            found = {0, position};
            return;
        }
        const std::uint32_t lanes = Vectors::SameWords(word, words) & ((1U << found.index) - 1);
        if (lanes != 0) found = {static_cast<std::size_t>(std::countr_zero(lanes)), position};
    }
    // The bits for the first `count` bytes of a block.
    static std::uint32_t Below(std::size_t count)
    {
        return static_cast<std::uint32_t>((std::uint64_t{1} << count) - 1);
    }
    static constexpr std::size_t kBlock = 32;
    static_assert(kBlock == 2 * Vectors::kWidth);
    // A bit for each of the `size` (32, 16, 8 or 4) bytes at `at` that is
    // the markers' first byte.
    std::uint32_t Candidates(const char* at, std::size_t size) const
    {
        if (size == kBlock) {
            return Vectors::Mask(Vectors::Equal(Vectors::Load(at), firstBytes_)) |
                   Vectors::Mask(Vectors::Equal(Vectors::Load(at + Vectors::kWidth), firstBytes_)) << Vectors::kWidth;
        }
        const Vectors::Bytes bytes = size == Vectors::kWidth ? Vectors::Load(at) : Vectors::LoadLow(at, size);
        return Vectors::Mask(Vectors::Equal(bytes, firstBytes_)) & Below(size);
    }
    // A bit for each of the 32 bytes at `at` that is one of the markers'
    // telling bytes.
    std::uint32_t Telling(const char* at) const
    {
        const auto half = [this](const char* bytes) {
            const Vectors::Bytes loaded = Vectors::Load(bytes);
            return Vectors::Mask(
                Vectors::Or(Vectors::Equal(loaded, tellingBytes_[0]), Vectors::Equal(loaded, tellingBytes_[1])));
        };
        return half(at) | half(at + Vectors::kWidth) << Vectors::kWidth;
    }
    Vectors::Bytes firstBytes_;
    Vectors::Bytes tellingBytes_[2];
    // Markers of four bytes, up to four of them (the common case): each
    // candidate is compared with all at once.
    bool fourOfFour_ = false;
    Vectors::Bytes markerWords_;
    bool byBlock_ = false;
    std::int32_t wordOf_[kNoMarker] = {};
    char lineEnd_ = '\r';
    char lineFeed_ = '\n';
    char first_ = 0;
    char telling_[2] = {};
    std::size_t tellingOffset_ = 1;
    // Each candidate of `hits` (bits for the bytes from begin + block on),
    // in order, until the first marker of the list is found.
    void LookAt(std::uint32_t hits, const char* begin, std::size_t block, const char* end, Found& found) const
    {
        for (; hits != 0 && found.index > 0; hits &= hits - 1) {
            const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(hits));
            if (end - (begin + at) >= 4) LookAtWord(begin + at, at, wordOf_[0], markerWords_, found);
        }
    }
    // Any other list, which the program's own never is: a plain search for
    // each marker in turn.
    Found FirstOfAny(std::string_view text, std::size_t starts, std::size_t before) const;

    std::span<const std::string_view> markers_;
    std::size_t longest_;  // the length of the longest marker
};

}  // namespace varnholm
