#include "drawing_context.hpp"

namespace qel_raster::detail {

DrawingContext& drawing_context() {
    // The one per-thread object of the pixel code: everything else it keeps on a thread is in here.
    thread_local DrawingContext context;
    return context;
}

}  // namespace qel_raster::detail
