// Which scans this processor runs: SSE2 wherever the build has it (every
// x86-64), AVX2 where the processor and its system say so.
#include "tilemap/probe_scan.h"

#include "tilemap/tile_scans.h"

bool probe_scan_available(probe_scan scan)
{
    switch (scan) {
    case scan_portable:
        return true;
    case scan_sse2:
        return sse2_search_built();
    case scan_avx2:
#if defined(__GNUC__) || defined(__clang__)
        return avx2_search_built() && __builtin_cpu_supports("avx2") != 0;
#else
        return false;
#endif
    }
    return false;
}

probe_scan fastest_probe_scan()
{
    if (probe_scan_available(scan_avx2)) {
        return scan_avx2;
    }
    return probe_scan_available(scan_sse2) ? scan_sse2 : scan_portable;
}
