#include "block_scan.h"

namespace varnholm {

#ifdef VARNHOLM_FAULT_HOOKS
bool hooks::avx2Allowed = true;
#endif

bool ProcessorRunsAvx2()
{
#ifdef VARNHOLM_FAULT_HOOKS
    // The tests' build runs both scans, so that each is tested on any machine.
    if (!hooks::avx2Allowed) return false;
#endif
#if VARNHOLM_HAS_AVX2_SCAN
    static const bool runs =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    return runs;
#else
    return false;
#endif
}

}  // namespace varnholm
