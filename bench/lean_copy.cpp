// How few instructions a copy with the program's own reads and writes can
// take: the leanest loop over whole CR LF lines with the project markers,
// built from the program's scan, marker compare and read and write calls,
// with nothing the program must also handle (a Ctrl-Z, a lone CR, a line
// longer than the window, a last line without its line break, a failure to
// report, the preview). It stops with 3 on any of those. It is a yardstick
// for the copy loop, not a copy to use: compare its output with the
// program's (cmp), and its instructions with callgrind.
//
// usage: lean_copy TEMPLATE OUTPUT NAME
// A TEMPLATE whose name ends in .eww takes the workspace's markers.
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "block_scan.h"
#include "marker_search.h"
#include "os_file.h"
#include "project_rules.h"
#include "whole_lines.h"

namespace varnholm {
namespace {

constexpr std::size_t kLoad = kLineBufferSize;
constexpr std::size_t kWindow = kLineWindowSize;
// Both may be read or written a little past their bytes: a 64-byte scan, and
// a move of up to a load at the end. A load's lines may grow the output by
// what the window holds and a name for each line of six bytes or more (those
// with a marker), on top of the part of a load that waits.
alignas(64) char window[kWindow + 4 * kLoad];
alignas(64) char output[6 * kWindow];

[[noreturn, gnu::cold, gnu::noinline]] void Stop(const char* why)
{
    std::fprintf(stderr, "lean_copy: %s\n", why);
    std::exit(3);
}

using whole_lines::Below;
using whole_lines::HighestBit;

// The output's whole loads, written; what is left moves to the front now and then.
[[gnu::noinline]] void WriteLoads(os::FileHandle file, char*& filled, std::size_t& written)
{
    while (static_cast<std::size_t>(filled - output) - written >= kLoad) {
        if (os::Write(file, output + written, kLoad) != 0) Stop("write");
        written += kLoad;
    }
    if (written >= kWindow) {
        const std::size_t left = static_cast<std::size_t>(filled - output) - written;
        std::memcpy(output, output + written, left);
        filled = output + left;
        written = 0;
    }
}

// The bytes between names: with clang, up to 64 bytes in two moves, more in
// a loop; GCC does better with the writer's own copy, 32 bytes a move.
#if defined(__clang__)
[[gnu::target("avx2")]] void Move64(char* to, const char* from)
{
    const auto* in = reinterpret_cast<const __m256i*>(from);
    auto* out = reinterpret_cast<__m256i*>(to);
    _mm256_storeu_si256(out, _mm256_loadu_si256(in));
    _mm256_storeu_si256(out + 1, _mm256_loadu_si256(in + 1));
}

[[gnu::target("avx2")]] char* Put(char* to, const char* from, std::size_t size)
{
    if (size <= 64) [[likely]] {
        Move64(to, from);
    } else {
        for (std::size_t at = 0; at < size; at += 64) Move64(to + at, from + at);
    }
    return to + size;
}
#else
char* Put(char* to, const char* from, std::size_t size) { return LineWriter::CopyAhead(to, from, size); }
#endif

[[gnu::target("avx2,bmi,bmi2")]] void Copy(os::FileHandle in, os::FileHandle out, const char* paddedName,
                                           std::size_t nameSize, const MarkerSearch& markers)
{
    const MarkerSearch::BlockScan scan = markers.Scan();
    const avx2::BlockScanner scanner(scan);
    const __m128i name = _mm_loadu_si128(reinterpret_cast<const __m128i*>(paddedName));
    constexpr std::uint32_t kEvery = (1U << MarkerSearch::kNoMarker) - 1;
    // Indices into the window: the first line not yet copied, the end of
    // what was read, and how far the scan has gone.
    std::size_t start = 0;
    std::size_t fill = 0;
    std::size_t scanned = 0;
    // The marker that decides where the name goes in the line being
    // scanned, as far as it has been scanned: where it starts, and the lanes
    // of the markers that beat it (kEvery for none).
    std::size_t pendingAt = 0;
    std::uint32_t beaten = kEvery;
    char* filled = output;
    std::size_t written = 0;
    const auto putName = [&](const char*& from) {
        filled = Put(filled, from, static_cast<std::size_t>(window + pendingAt - from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(filled), name);
        filled += nameSize;
        from = window + pendingAt;
        beaten = kEvery;
    };
    for (;;) {
        if (fill + kLoad > kWindow) {
            const std::size_t kept = fill - start;
            if (kept + kLoad > kWindow) Stop("a line longer than the window");
            std::memmove(window, window + start, kept);
            scanned -= start;
            pendingAt -= start;
            fill = kept;
            start = 0;
        }
        const auto [code, got] = os::Read(in, window + fill, kLoad);
        if (code != 0) Stop("read");
        if (got == 0) {
            if (start != fill) Stop("a last line without its line break");
            const std::size_t left = static_cast<std::size_t>(filled - output) - written;
            if (left != 0 && os::Write(out, output + written, left) != 0) Stop("write");
            return;
        }
        if (got == kLoad ? avx2::LoadHoldsCtrlZ(window + fill) : std::memchr(window + fill, kCtrlZ, got) != nullptr)
            Stop("a Ctrl-Z");
        fill += got;
        // A marker's four bytes and a CR's LF are looked at once read: the
        // last three bytes wait for the next load, as in the program.
        const std::size_t limit = fill - 3;
        const char* from = window + start;
        std::ptrdiff_t lastCr = -1;
        for (std::size_t block = scanned; block < limit; block += 64) {
            BlockMasks masks = scanner.At(window + block);
            if (limit - block < 64) {
                masks.events &= Below(limit - block);
                masks.lineEnds &= Below(limit - block);
            }
            if (masks.lineEnds != 0) lastCr = static_cast<std::ptrdiff_t>(block) + HighestBit(masks.lineEnds);
            if ((masks.events & masks.lineEnds) != 0) Stop("a CR without its LF");
            // The places in order, as the program looks at them: a line's
            // name goes in once a place lies behind its CR, or at the block's end.
            std::uint64_t crs = masks.lineEnds;
            auto lineEnd = static_cast<std::size_t>(std::countr_zero(crs));
            for (std::uint64_t events = masks.events; events != 0; events &= events - 1) {
                const auto bit = static_cast<std::size_t>(std::countr_zero(events));
                if (bit > lineEnd) {
                    if (beaten != kEvery) putName(from);
                    crs = crs >> bit << bit;
                    lineEnd = static_cast<std::size_t>(std::countr_zero(crs));
                }
                const std::uint32_t before = scanner.MarkersAt(window + block + bit) & beaten;
                if (before != 0) {
                    beaten = (before & -before) - 1;
                    pendingAt = block + bit;
                }
            }
            if (crs != 0 && beaten != kEvery) putName(from);
        }
        scanned = std::max(limit, scanned);
        for (std::size_t at = scanned; at + 1 < fill; ++at) {
            if (window[at] != kCarriageReturn) continue;
            if (window[at + 1] != kLineFeed) Stop("a CR without its LF");
            if (beaten != kEvery) putName(from);
            lastCr = static_cast<std::ptrdiff_t>(at);
        }
        if (lastCr < 0) continue;
        const std::size_t end = static_cast<std::size_t>(lastCr) + 2;
        filled = Put(filled, from, static_cast<std::size_t>(window + end - from));
        start = end;
        scanned = std::max(scanned, end);
        if (static_cast<std::size_t>(filled - output) - written >= kLoad) WriteLoads(out, filled, written);
    }
}

}  // namespace
}  // namespace varnholm

int main(int argc, char** argv)
{
    using namespace varnholm;
    if (argc != 4) Stop("usage: lean_copy TEMPLATE OUTPUT NAME");
    const std::string name = argv[3];
    if (name.empty() || name.size() > 16) Stop("a name of 1 to 16 bytes");
    if (!ProcessorRunsAvx2()) Stop("a processor without AVX2, BMI1 and BMI2");
    const std::string templateName = argv[1];
    const bool workspace = templateName.ends_with(kWorkspaceSuffix);
    const MarkerSearch markers(workspace ? std::span<const std::string_view>(kWorkspaceMarkers)
                                         : std::span<const std::string_view>(kProjectMarkers));
    if (!markers.SearchesByBlock()) Stop("markers the scan cannot take");
    os::UniqueFile in;
    os::UniqueFile out;
    bool created = false;
    if (os::OpenForReading(argv[1], *in.Receive()) != 0) Stop("cannot open the template");
    if (os::OpenOutput(argv[2], os::OutputMode::kOpenOrCreate, *out.Receive(), created) != 0 || os::Cut(out.Get()) != 0)
        Stop("cannot open the output");
    char padded[16] = {};
    std::memcpy(padded, name.data(), name.size());
    Copy(in.Get(), out.Get(), padded, name.size(), markers);
    if (out.Close() != 0) Stop("close");
}
