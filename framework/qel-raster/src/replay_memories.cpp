// What the replays on a thread keep of the shapes they drew, counted and let go together (see
// replay.hpp): each memory lives with the drawing that fills it.

#include "qel_spec/lower.hpp"
#include "qel_raster/replay.hpp"
#include "replay_internal.hpp"

namespace qel_raster {

DrawnShapeMemories drawn_shape_memories() {
    DrawnShapeMemories memories;
    detail::count_outline_memories(memories);
    detail::count_disc_and_glow_memories(memories);
    memories.fills = detail::fill_memory();
    detail::count_image_memories(memories);
    return memories;
}

void forget_drawn_shapes() {
    detail::forget_outline_memories();
    detail::forget_disc_and_glow_memories();
    detail::forget_fill_memory();
    detail::forget_image_memories();
    qel_spec::forget_lowered_layers();
}

}  // namespace qel_raster
