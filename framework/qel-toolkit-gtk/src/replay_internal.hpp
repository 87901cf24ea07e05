#pragma once
// The text and image branches of the record drawer.

#include <string_view>

#include "qel_toolkit_gtk/replay.hpp"

namespace qel_toolkit_gtk::detail {

void draw_text(cairo_t* cr, const DrawRecord& record, std::string_view text, const PendingModifiers& pending);
void draw_image(cairo_t* cr, const DrawRecord& record, const PendingModifiers& pending);

// While one lives on this thread, the images the replay draws keep their cairo surfaces (and the
// halved copies of them it made) for its other draws. Those a `lasting` replay drew (a canvas's,
// which draws them again next frame) are kept for the replays after it too; the last one to end
// lets go of those no lasting replay drew for a few seconds, and of all the others.
class ReplayImages {
public:
    explicit ReplayImages(bool lasting);
    ~ReplayImages();
    ReplayImages(const ReplayImages&) = delete;
    ReplayImages& operator=(const ReplayImages&) = delete;
};

}  // namespace qel_toolkit_gtk::detail
