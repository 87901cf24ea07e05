#include "wide_loops.hpp"

#include <cstdlib>
#include <string_view>

namespace qel_raster::detail {

WideLoops wide_loops() {
    static const WideLoops chosen = [] {
        const char* portable = std::getenv("QEL_PORTABLE_LOOPS");
        if (portable != nullptr && *portable != '\0' && std::string_view(portable) != "0") return WideLoops::kPortable;
#if defined(__x86_64__) && defined(__GNUC__)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2") != 0) return WideLoops::kAvx2;
#endif
        return WideLoops::kPortable;
    }();
    return chosen;
}

}  // namespace qel_raster::detail
