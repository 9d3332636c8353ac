// What one look at 64 bytes of a window tells the copy of whole lines: the
// line ends among them, and the few places where something must be done.
// Everything else, most of every real template, is copied as it stands.
#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>
#include <cstddef>
#include <cstdint>
#if !defined(_WIN32)
#include <immintrin.h>
#endif

#include "line_files.h"
#include "marker_search.h"

namespace varnholm {

struct BlockMasks {
    // A bit for each byte that is a place a marker can start (the markers'
    // first byte, with a telling byte where theirs is) or a CR with no LF
    // right after it, which gets one in the output.
    std::uint64_t events;
    // A bit for each CR: where lines end.
    std::uint64_t lineEnds;
};

// Reads 64 bytes, the byte after them and `offset` bytes more: the window's
// slack lets it read past the bytes it holds, and whatever lies there is
// left out of the masks by the caller.
class Sse2BlockScanner {
public:
    explicit Sse2BlockScanner(const MarkerSearch::BlockScan& scan) : scan_(scan) {}

    BlockMasks At(const char* at) const
    {
        std::uint64_t events = 0;
        std::uint64_t lineEnds = 0;
        for (std::size_t part = 0; part < 4; ++part) {
            const std::size_t from = 16 * part;
            const __m128i bytes = Load(at + from);
            const __m128i crs = _mm_cmpeq_epi8(bytes, scan_.lineEnd);
            const __m128i lfAfter = _mm_cmpeq_epi8(Load(at + from + 1), scan_.lineFeed);
            const __m128i later = Load(at + from + scan_.offset);
            const __m128i tells =
                _mm_or_si128(_mm_cmpeq_epi8(later, scan_.telling[0]), _mm_cmpeq_epi8(later, scan_.telling[1]));
            const __m128i starts = _mm_and_si128(_mm_cmpeq_epi8(bytes, scan_.first), tells);
            const __m128i found = _mm_or_si128(starts, _mm_andnot_si128(lfAfter, crs));
            events |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(found))} << from;
            lineEnds |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(crs))} << from;
        }
        return {events, lineEnds};
    }

    // Whether the 128 bytes at `load` hold a Ctrl-Z.
    static bool HoldsCtrlZ(const char* load) { return LineReader::LoadHoldsCtrlZ(load); }

private:
    static __m128i Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

    const MarkerSearch::BlockScan& scan_;
};

#if !defined(_WIN32)
// The same in two steps of 32 bytes, for processors with AVX2. Only the
// copy loop built for AVX2 may make one, and it keeps the constants in
// registers. (Not on Windows: GCC there does not align the stack for a
// 32-byte vector that a large function spills.)
class Avx2BlockScanner {
public:
    [[gnu::target("avx2")]] explicit Avx2BlockScanner(const MarkerSearch::BlockScan& scan)
        : lineEnd_(_mm256_broadcastb_epi8(scan.lineEnd)),
          lineFeed_(_mm256_broadcastb_epi8(scan.lineFeed)),
          first_(_mm256_broadcastb_epi8(scan.first)),
          telling0_(_mm256_broadcastb_epi8(scan.telling[0])),
          telling1_(_mm256_broadcastb_epi8(scan.telling[1])),
          offset_(scan.offset)
    {
    }

    [[gnu::target("avx2")]] BlockMasks At(const char* at) const
    {
        std::uint32_t events[2];
        std::uint32_t lineEnds[2];
        for (std::size_t half = 0; half < 2; ++half) {
            const char* const from = at + 32 * half;
            const __m256i bytes = Load(from);
            const __m256i crs = _mm256_cmpeq_epi8(bytes, lineEnd_);
            const __m256i lfAfter = _mm256_cmpeq_epi8(Load(from + 1), lineFeed_);
            const __m256i later = Load(from + offset_);
            const __m256i tells =
                _mm256_or_si256(_mm256_cmpeq_epi8(later, telling0_), _mm256_cmpeq_epi8(later, telling1_));
            const __m256i starts = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, first_), tells);
            events[half] = static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_or_si256(starts, _mm256_andnot_si256(lfAfter, crs))));
            lineEnds[half] = static_cast<std::uint32_t>(_mm256_movemask_epi8(crs));
        }
        return {events[0] | std::uint64_t{events[1]} << 32, lineEnds[0] | std::uint64_t{lineEnds[1]} << 32};
    }

    [[gnu::target("avx2")]] static bool HoldsCtrlZ(const char* load)
    {
        const __m256i ctrlZ = _mm256_set1_epi8(kCtrlZ);
        const __m256i any = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(Load(load), ctrlZ), _mm256_cmpeq_epi8(Load(load + 32), ctrlZ)),
            _mm256_or_si256(_mm256_cmpeq_epi8(Load(load + 64), ctrlZ), _mm256_cmpeq_epi8(Load(load + 96), ctrlZ)));
        return !_mm256_testz_si256(any, any);
    }

private:
    [[gnu::target("avx2")]] static __m256i Load(const char* at)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }

    __m256i lineEnd_;
    __m256i lineFeed_;
    __m256i first_;
    __m256i telling0_;
    __m256i telling1_;
    std::size_t offset_;
};
#endif

}  // namespace varnholm

#endif
