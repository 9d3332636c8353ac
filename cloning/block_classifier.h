// What one look at 64 bytes of a window tells the copy of whole lines, written
// once over the vector layer. Not a header of its own: block_scan.h includes
// it once for each kind of vector, into a namespace that names that kind
// `Vectors`, so that each copy is built for its own instruction set. Hence
// no include guard, and nothing here but the classifier.

// Whether the kLineBufferSize bytes at `load` hold a Ctrl-Z: asked of every
// whole load read, the copy of single lines' as much as the scan's.
inline bool LoadHoldsCtrlZ(const char* load)
{
    using V = Vectors;
    const V::Bytes ctrlZ = V::Splat(kCtrlZ);
    V::Bytes any = V::Equal(V::Load(load), ctrlZ);
    for (std::size_t at = V::kWidth; at < kLineBufferSize; at += V::kWidth) {
        any = V::Or(any, V::Equal(V::Load(load + at), ctrlZ));
    }
    return V::Mask(any) != 0;
}

// Reads 64 bytes, the byte after them and the scan's `offset` (1 to 3)
// bytes more: the window's slack lets it read past the bytes it holds, and
// whatever lies there is left out of the masks by the caller.
class BlockScanner {
    using V = Vectors;
    using Bytes = V::Bytes;
    static_assert(64 % V::kWidth == 0);

public:
    // How far past a block's start the scanner reads: At() the block, the
    // byte after it and the markers' offset (at most 3) past that, and
    // MarkersAt 16 bytes from a place in the block. A block starts among
    // the bytes the window holds, so its slack must cover this.
    static constexpr std::size_t kReadsPast = 64 + 16;
    static_assert(kReadsPast <= kWindowScanSlack);

    explicit BlockScanner(const MarkerSearch::BlockScan& scan)
        : offset_(scan.offset),
          lineEnd_(V::Splat(scan.lineEnd)),
          lineFeed_(V::Splat(scan.lineFeed)),
          first_(V::Splat(scan.first)),
          telling0_(V::Splat(scan.telling[0])),
          telling1_(V::Splat(scan.telling[1])),
          scan_(scan)
    {
    }

    BlockMasks At(const char* at) const
    {
        std::uint64_t events = 0;
        std::uint64_t lineEnds = 0;
        // Two vectors a turn: 16-byte vectors unrolled four times leave GCC too
        // few registers, and it spills the bytes it has just read.
#pragma GCC unroll 2
        for (std::size_t from = 0; from < 64; from += V::kWidth) {
            const Bytes bytes = V::Load(at + from);
            const Bytes crs = V::Equal(bytes, lineEnd_);
            const Bytes lfAfter = V::Equal(V::Load(at + from + 1), lineFeed_);
            const Bytes later = V::Load(at + from + offset_);
            const Bytes tells = V::Or(V::Equal(later, telling0_), V::Equal(later, telling1_));
            const Bytes starts = V::And(V::Equal(bytes, first_), tells);
            const Bytes found = V::Or(starts, V::AndNot(crs, lfAfter));
            events |= std::uint64_t{V::Mask(found)} << from;
            lineEnds |= std::uint64_t{V::Mask(crs)} << from;
        }
        return {events, lineEnds};
    }

    // The markers that start at `at`, a lane each (MarkerSearch::BlockScan).
    std::uint32_t MarkersAt(const char* at) const { return scan_.MarkersAt(at); }

    static bool HoldsCtrlZ(const char* load) { return LoadHoldsCtrlZ(load); }

private:
    std::size_t offset_;
    Bytes lineEnd_;
    Bytes lineFeed_;
    Bytes first_;
    Bytes telling0_;
    Bytes telling1_;
    // A copy of its own, which the lines the copy writes cannot alias: so
    // its words stay in a register.
    MarkerSearch::BlockScan scan_;
};

// Calls job(scanner) in a function of its own, which the job is inlined
// into, and which the compiler gives its registers alone; hot, beside the
// reads and writes it makes (os_file.h).
template <typename Job>
[[gnu::noinline, gnu::hot]] void WithScanner(const MarkerSearch::BlockScan& scan, Job job)
{
    job(BlockScanner(scan));
}
