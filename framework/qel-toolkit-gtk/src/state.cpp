#include "qel_toolkit_gtk/state.hpp"

#include <gtk/gtk.h>

#include <cmath>

#include "qel/saturating.hpp"
#include "qel_toolkit_gtk/image_table.hpp"

namespace qel_toolkit_gtk {

ToolkitState::ToolkitState()
    : surface_styles(qel_spec::WidgetMap<SurfaceStyle>::create(
          std::make_shared<const std::function<void(SurfaceStyle)>>(&remove_surface_provider))) {
    // Canvas image records draw from this thread's image table from now on.
    install_image_table_lookup();
}

ToolkitState& toolkit_state() { return PerThread<ToolkitState>::get(); }

bool toolkit_state_alive() { return PerThread<ToolkitState>::alive(); }

void remove_surface_provider(SurfaceStyle entry) {
    if (!entry.provider) return;
    if (GdkDisplay* display = gdk_display_get_default()) {
        gtk_style_context_remove_provider_for_display(display, entry.provider.as<GtkStyleProvider>());
    }
}

void cancel_timer(std::uint64_t presentation_id) {
    ToolkitState& state = toolkit_state();
    PresentationCallback callback;
    if (auto callbacks = state.presentation_callbacks.borrow_mut(); auto node = callbacks->extract(presentation_id)) {
        callback = std::move(node.mapped());
    }
    if (callback && *callback) (*callback)(3);
    callback.reset();
    state.open_presentations.borrow_mut()->erase(presentation_id);
}

std::optional<ImageEntry> store_image(std::uint64_t id, ImageEntry entry) {
    std::optional<ImageEntry> replaced;
    ++toolkit_state().images_changed;
    auto images = toolkit_state().images.borrow_mut();
    auto [it, inserted] = images->try_emplace(id);
    if (!inserted) replaced = std::move(it->second);
    it->second = std::move(entry);
    return replaced;
}

void cancel_pending_load(std::uint64_t id) {
    // Images still held while the thread ends (by signals its reactive runtime tears down after
    // the backend's state) have nothing left to release: the table let go of every image it held
    // as it went.
    if (PerThread<ToolkitState>::torn_down()) return;
    std::optional<ImageEntry> removed;
    if (auto images = toolkit_state().images.borrow_mut(); auto node = images->extract(id)) {
        removed.emplace(std::move(node.mapped()));
        ++toolkit_state().images_changed;
    }
}

std::optional<PendingLoadState> pending_load_state(std::uint64_t id) {
    auto images = toolkit_state().images.borrow();
    auto found = images->find(id);
    if (found == images->end()) return std::nullopt;
    const ImageEntry& entry = found->second;
    return PendingLoadState{entry.width, entry.height, entry.scale, entry.format, entry.has_alpha};
}

std::optional<ChildPosition> child_position(const void* view) { return toolkit_state().child_positions.get(view); }

void layout_covers(double width, double height) {
    ToolkitState& state = toolkit_state();
    std::vector<CoverEntry> covers = *state.cover_stack.borrow();
    const int full_width = qel::saturating_cast<int>(width);
    const int full_height = qel::saturating_cast<int>(height);
    for (const CoverEntry& cover : covers) {
        auto* view = cover.view.as<GtkWidget>();
        int cover_height = full_height;
        int y = 0;
        if (state.half_height_covers.contains(view)) {
            cover_height = qel::saturating_cast<int>(std::floor(height / 2));
            y = qel::saturating_cast<int>(height - std::floor(height / 2));
        }
        GtkWidget* parent = gtk_widget_get_parent(view);
        if (parent != nullptr && GTK_IS_FIXED(parent)) gtk_fixed_move(GTK_FIXED(parent), view, 0, y);
        gtk_widget_set_size_request(view, full_width, cover_height);
        emit_event(cover.node, native_event::resize(full_width, cover_height));
    }
}

bool dismiss_top_cover_on_escape() {
    ToolkitState& state = toolkit_state();
    std::optional<CoverEntry> top;
    if (auto covers = state.cover_stack.borrow(); !covers->empty()) top = covers->back();
    if (!top || !state.escape_covers.contains(top->view.get())) return false;
    emit_event(top->node, native_event::back(false));
    return true;
}

}  // namespace qel_toolkit_gtk
