// What one look at 64 bytes of a window tells the copy of whole lines, written
// once over the vector layer. Not a header of its own: block_scan.h includes
// it once for each kind of vector, into a namespace that names that kind
// `Vectors`, so that each copy is built for its own instruction set. Hence
// no include guard, and nothing here but the classifier.

// Reads 64 bytes, the byte after them and `offset` bytes more: the window's
// slack lets it read past the bytes it holds, and whatever lies there is
// left out of the masks by the caller.
class BlockScanner {
    using V = Vectors;
    using Bytes = V::Bytes;
    static_assert(64 % V::kWidth == 0);

public:
    // How far past a block's start the scanner reads: At() the block, the
    // byte after it and the markers' offset (at most 3) past that, and
    // MarkerBefore 16 bytes from a place in the block. A block starts among
    // the bytes the window holds, so its slack must cover this.
    static constexpr std::size_t kReadsPast = 64 + 16;
    static_assert(kReadsPast <= kWindowScanSlack);

    explicit BlockScanner(const MarkerSearch::BlockScan& scan)
        : lineEnd_(V::Splat(scan.lineEnd)),
          lineFeed_(V::Splat(scan.lineFeed)),
          first_(V::Splat(scan.first)),
          telling0_(V::Splat(scan.telling[0])),
          telling1_(V::Splat(scan.telling[1])),
          offset_(scan.offset),
          scan_(scan)
    {
    }

    BlockMasks At(const char* at) const
    {
        std::uint64_t events = 0;
        std::uint64_t lineEnds = 0;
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

    // Which marker before `before` in the list starts at `at`; `before` for none.
    std::size_t MarkerBefore(const char* at, std::size_t before) const { return scan_.MarkerBefore(at, before); }

    // Whether the kLineBufferSize bytes at `load` hold a Ctrl-Z: asked of
    // every whole load read, the copy of single lines' as much as this one's.
    static bool HoldsCtrlZ(const char* load)
    {
        const Bytes ctrlZ = V::Splat(kCtrlZ);
        Bytes any = V::Equal(V::Load(load), ctrlZ);
        for (std::size_t at = V::kWidth; at < kLineBufferSize; at += V::kWidth) {
            any = V::Or(any, V::Equal(V::Load(load + at), ctrlZ));
        }
        return V::Mask(any) != 0;
    }

private:
    Bytes lineEnd_;
    Bytes lineFeed_;
    Bytes first_;
    Bytes telling0_;
    Bytes telling1_;
    std::size_t offset_;
    // A copy of its own, which the lines the copy writes cannot alias: so
    // its words stay in a register.
    MarkerSearch::BlockScan scan_;
};
