// The scan of a window's lines a block of 64 bytes at a time, and the one
// place that chooses which instruction set it runs on: the classifier
// (block_classifier.h) is built once for the baseline every processor has
// and, on x86-64, once more for AVX2; WithFastestScanner
// asks the processor, once, and hands the copy the scanner it can run. No
// other code knows which was chosen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_vectors.h"
#include "line_bytes.h"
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

namespace baseline {
using Vectors = vectors::Baseline;
#include "block_classifier.h"
}  // namespace baseline

#if VARNHOLM_HAS_AVX2_SCAN
VARNHOLM_AVX2_BEGIN
namespace avx2 {
using Vectors = vectors::Avx2;
#include "block_classifier.h"
// Its WithScanner, which the job is inlined into, is built here for AVX2,
// BMI1 and BMI2.
}  // namespace avx2
VARNHOLM_AVX2_END
#endif

namespace hooks {
// In the tests' build of the library only: false has every scan use the
// baseline, as on a processor without AVX2.
extern bool avx2Allowed;
}  // namespace hooks

// Whether this processor (and its system) runs AVX2 and the BMI1 and BMI2
// bit instructions that the copy built for it uses (every such processor has
// them, but a virtual machine may hide them); asked once.
bool ProcessorRunsAvx2();

// Calls job(scanner) with the fastest scanner this processor runs. The job
// is always inlined, so that the copy it makes is built for that scanner's
// instruction set; it must not keep the scanner. The job goes by value, as
// does everything the copy reads in its loop: what the loop stores could
// alias anything it reads through a reference.
template <typename Job>
void WithFastestScanner(const MarkerSearch::BlockScan& scan, Job job)
{
#if VARNHOLM_HAS_AVX2_SCAN
    if (ProcessorRunsAvx2()) return avx2::WithScanner(scan, job);
#endif
    baseline::WithScanner(scan, job);
}

}  // namespace varnholm
