// Every build of the block classifier against a plain model of what it must
// find: the baseline this processor runs, AVX2 where the processor has it,
// and the compiler's plain vectors, which is the baseline on processors
// without SSE2 and so is never run by the programs on this one.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>

#include "block_scan.h"
#include "project_rules.h"

namespace varnholm::portable {
using Vectors = vectors::Portable;
#include "block_classifier.h"
}  // namespace varnholm::portable

namespace varnholm {
namespace {

// The window's slack lets the scan read this far past a block's start.
constexpr std::size_t kReadable = 64 + 16 + 64;

BlockMasks PlainMasks(const char* at, const MarkerSearch::BlockScan& scan)
{
    BlockMasks masks{0, 0};
    for (std::size_t i = 0; i < 64; ++i) {
        const bool cr = at[i] == kCarriageReturn;
        const bool lfAfter = at[i + 1] == kLineFeed;
        const char later = at[i + scan.offset];
        const bool start = at[i] == scan.first && (later == scan.telling[0] || later == scan.telling[1]);
        if (start || (cr && !lfAfter)) masks.events |= std::uint64_t{1} << i;
        if (cr) masks.lineEnds |= std::uint64_t{1} << i;
    }
    return masks;
}

// Bytes drawn mostly from those the scan looks for, so that every mix of
// them meets every lane, and now and then any byte at all.
std::string RandomBytes(std::mt19937& random, std::string_view markers)
{
    const std::string often = std::string("\r\n\x1a") + std::string(markers) + "x";
    std::string bytes(kReadable, '\0');
    for (char& byte : bytes) {
        const std::uint32_t pick = random();
        byte = pick % 8 == 0 ? static_cast<char>(pick >> 8) : often[(pick >> 8) % often.size()];
    }
    return bytes;
}

// Markers whose telling byte is the second: each offset the scan can be
// built for is tested (the program's lists take the third and the fourth).
constexpr std::string_view kToldBySecondByte[] = {".a12", ".a34", ".b56"};

// `run(scan, job)` calls job(scanner) with a kind's scanner for the scan.
template <typename Run>
void ExpectSameAsThePlainModel(const char* kind, Run run)
{
    std::mt19937 random(20270103);
    std::size_t offsets = 0;
    for (const std::span<const std::string_view> list :
         {std::span<const std::string_view>(kProjectMarkers), std::span<const std::string_view>(kWorkspaceMarkers),
          std::span<const std::string_view>(kToldBySecondByte)}) {
        const MarkerSearch search(list);
        ASSERT_TRUE(search.SearchesByBlock());
        const MarkerSearch::BlockScan scan = search.Scan();
        offsets |= std::size_t{1} << scan.offset;
        std::string markers;
        for (const std::string_view marker : list) markers += marker;
        run(scan, [&](const auto& scanner) {
            using Scanner = std::remove_cvref_t<decltype(scanner)>;
            for (int round = 0; round < 20000; ++round) {
                const std::string bytes = RandomBytes(random, markers);
                const BlockMasks want = PlainMasks(bytes.data(), scan);
                const BlockMasks got = scanner.At(bytes.data());
                ASSERT_EQ(got.events, want.events) << kind << ": " << testing::PrintToString(bytes);
                ASSERT_EQ(got.lineEnds, want.lineEnds) << kind << ": " << testing::PrintToString(bytes);
                const bool ctrlZ = bytes.substr(0, kLineBufferSize).find(kCtrlZ) != std::string::npos;
                ASSERT_EQ(Scanner::HoldsCtrlZ(bytes.data()), ctrlZ) << kind << ": " << testing::PrintToString(bytes);
            }
            // A Ctrl-Z in each lane of a load and nowhere else.
            for (std::size_t at = 0; at < kLineBufferSize; ++at) {
                std::string load(kLineBufferSize, 'x');
                load[at] = kCtrlZ;
                EXPECT_TRUE(Scanner::HoldsCtrlZ(load.data())) << kind << " at " << at;
            }
            EXPECT_FALSE(Scanner::HoldsCtrlZ((std::string(kLineBufferSize, 'x') + '\x1a').data())) << kind;
        });
    }
    EXPECT_EQ(offsets, 0b1110U) << "every offset from 1 to 3";
}

TEST(BlockScanTest, TheBaselineFindsWhatThePlainModelFinds)
{
    ExpectSameAsThePlainModel("baseline", [](const auto& scan, auto job) { baseline::WithScanner(scan, job); });
}

TEST(BlockScanTest, PlainVectorsFindWhatThePlainModelFinds)
{
    ExpectSameAsThePlainModel("plain vectors", [](const auto& scan, auto job) { portable::WithScanner(scan, job); });
}

#if VARNHOLM_HAS_AVX2_SCAN
TEST(BlockScanTest, Avx2FindsWhatThePlainModelFinds)
{
    if (!ProcessorRunsAvx2()) GTEST_SKIP() << "this processor does not run AVX2";
    ExpectSameAsThePlainModel("AVX2", [](const auto& scan, auto job) { avx2::WithScanner(scan, job); });
}
#endif

}  // namespace
}  // namespace varnholm
