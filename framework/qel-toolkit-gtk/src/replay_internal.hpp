#pragma once
// The text and image branches of the record drawer.

#include <string_view>

#include "qel_toolkit_gtk/replay.hpp"

namespace qel_toolkit_gtk::detail {

void draw_text(cairo_t* cr, const DrawRecord& record, std::string_view text, const PendingModifiers& pending);
void draw_image(cairo_t* cr, const DrawRecord& record, const PendingModifiers& pending);

// While one lives on this thread, the images the replay draws keep their cairo surfaces (and the
// halved copies of them it made) for the replay's other draws; they are let go with it.
class ReplayImages {
public:
    ReplayImages();
    ~ReplayImages();
    ReplayImages(const ReplayImages&) = delete;
    ReplayImages& operator=(const ReplayImages&) = delete;

private:
    void* outer_;
    void* own_;
};

}  // namespace qel_toolkit_gtk::detail
