#include "whole_lines.h"

namespace varnholm {

void CopyWholeLines(LineReader& reader, WholeLines out, const MarkerSearch& markers)
{
    // The copy is inlined into the code built for the scanner chosen, so
    // that the whole loop is built for its instruction set.
    WithFastestScanner(
        markers.Scan(), [&reader, out ](const auto& scanner)
                            __attribute__((always_inline)) { whole_lines::Copy(scanner, reader, out); });
}

}  // namespace varnholm
