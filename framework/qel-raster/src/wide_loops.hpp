#pragma once
// Which of the processor's wide loops the canvas's pixel code runs. The program is built for any
// x86-64 and carries loops built for AVX2 alone beside the portable ones, which lay the same bytes;
// every place with such a pair asks here which to take, so that one switch sends the whole process
// down the portable loops (to test them on a processor that has AVX2, or to rule the wide ones out).

namespace qel_raster::detail {

enum class WideLoops {
    kPortable,  // the baseline x86-64 (SSE2) loops, or plain C++ elsewhere
    kAvx2,
};

// The loops this process runs: AVX2 where the processor has it, unless the environment variable
// QEL_PORTABLE_LOOPS is set to anything but "" or "0". Chosen once, at its first call, and the same
// for the rest of the process.
WideLoops wide_loops();
inline bool avx2_loops() { return wide_loops() == WideLoops::kAvx2; }

}  // namespace qel_raster::detail
