// Windows as roots of the tree and the window commands, scrolling of lists and scroll views, and
// text measurement, each handed to the backend or to GTK.

#include <algorithm>
#include <cmath>
#include <utility>

#include "bound_store.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_spec/app.hpp"
#include "qel_toolkit_gtk/measure.hpp"
#include "qel_toolkit_gtk/replay.hpp"
#include "qel_toolkit_gtk/windows.hpp"

namespace qel_core::tree {

// --- windows -----------------------------------------------------------------------------------

NodeId BoundTree::open_window(AnyValue window, std::uint8_t flag) {
    Store& s = *store_;
    const auto* description = window.get_if<qel_spec::AppDescription>();
    if (description == nullptr) return {};
    Node node;
    node.kind = "qel.container";
    node.layout = root_layout();
    node.owner = qel_reactive::root_owner();
    node.layout_boundary = true;
    const NodeId id = s.insert(std::move(node));
    // The window's events go to its root node.
    std::optional<qel::ObjectRef> view = qel_toolkit_gtk::shell::open_window(s.toolkit, packed(id), *description, flag);
    if (!view || !*view) {
        s.free_slot(id);
        return {};
    }
    s.expect(id).view = std::move(*view);
    s.roots.push_back(RootEntry{id, description->window_size.width, description->window_size.height});
    s.dirty = true;
    return id;
}

void BoundTree::adopt_root_view(NodeId element, NativeView view, double width, double height) {
    Store& s = *store_;
    Node* node = s.live_node(element);
    if (node == nullptr || !view) return;
    // The handle keeps its reference (a floating one becomes the handle's own); the node takes
    // a reference of its own.
    if (g_object_is_floating(view.get())) g_object_ref_sink(view.get());
    node->view = qel::ObjectRef::retain(view.get());
    node->needs_measure = true;
    s.roots.push_back(RootEntry{element, width, height});
    s.dirty = true;
}

void BoundTree::set_window_size(NodeId element, double width, double height) {
    Store& s = *store_;
    if (const Node* node = s.live_node(element); node != nullptr && node->view) {
        qel::ObjectRef view = node->view;
        qel_toolkit_gtk::shell::set_window_size(s.toolkit, view.as<GtkWidget>(), width, height);
    }
    set_root_size(element, width, height);
}

void BoundTree::close_window(NodeId element) {
    Store& s = *store_;
    if (const Node* node = s.live_node(element); node != nullptr && node->view) {
        qel::ObjectRef view = node->view;
        qel_toolkit_gtk::shell::close_window(s.toolkit, view.as<GtkWidget>());
    }
}

void BoundTree::present_window(NodeId element) {
    Store& s = *store_;
    if (const Node* node = s.live_node(element); node != nullptr && node->view) {
        qel::ObjectRef view = node->view;
        qel_toolkit_gtk::shell::present_window(s.toolkit, view.as<GtkWidget>());
    }
}

void BoundTree::set_window_title(NodeId element, std::string title) {
    Store& s = *store_;
    if (const Node* node = s.live_node(element); node != nullptr && node->view) {
        qel::ObjectRef view = node->view;
        qel_toolkit_gtk::shell::set_window_title(s.toolkit, view.as<GtkWidget>(), title);
    }
}

void BoundTree::set_window_state(NodeId element, windows::WindowState state) {
    Store& s = *store_;
    if (const Node* node = s.live_node(element); node != nullptr && node->view) {
        qel::ObjectRef view = node->view;
        qel_toolkit_gtk::shell::WindowRequest request;
        request.tag = 0;
        request.state = static_cast<std::uint8_t>(state);
        qel_toolkit_gtk::shell::set_window_state(s.toolkit, view.as<GtkWidget>(), request);
    }
}

// --- scrolling ---------------------------------------------------------------------------------

namespace {

double scroll_end(GtkAdjustment* adjustment) {
    return std::fmax(gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment), 0.0);
}

}  // namespace

void BoundTree::scroll_to(NodeId element, ScrollTarget target) {
    Store& s = *store_;
    const Node* node = s.live_node(element);
    if (node == nullptr || !node->view) return;
    if (node->kind == "qel.list") {
        switch (target.kind) {
            case ScrollTarget::Kind::Row: (void)s.scroll_list(element, target.row); return;
            case ScrollTarget::Kind::Edge:
                if (target.edge == 0) {
                    (void)s.scroll_list(element, std::nullopt);
                } else if (target.edge == 1) {
                    if (GtkWidget* scrolled = qel_toolkit_gtk::list_scrolled_window(widget_of(*node))) {
                        GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
                        gtk_adjustment_set_value(vertical, scroll_end(vertical));
                    }
                }
                return;
            case ScrollTarget::Kind::Offset: return;
        }
        return;
    }
    GtkWidget* view = widget_of(*node);
    if (node->kind != "qel.scroll" || !GTK_IS_SCROLLED_WINDOW(view)) return;
    GtkAdjustment* horizontal = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(view));
    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(view));
    const bool rtl = layout_is_rtl();
    switch (target.kind) {
        case ScrollTarget::Kind::Edge:
            switch (target.edge) {
                case 0: gtk_adjustment_set_value(vertical, 0); break;
                case 1: gtk_adjustment_set_value(vertical, scroll_end(vertical)); break;
                case 2: gtk_adjustment_set_value(horizontal, rtl ? scroll_end(horizontal) : 0); break;
                case 3: gtk_adjustment_set_value(horizontal, rtl ? 0 : scroll_end(horizontal)); break;
                default: break;
            }
            return;
        case ScrollTarget::Kind::Offset:
            // GTK clamps each value to its adjustment's range.
            if (std::isfinite(target.x)) gtk_adjustment_set_value(horizontal, target.x);
            if (std::isfinite(target.y)) gtk_adjustment_set_value(vertical, target.y);
            return;
        case ScrollTarget::Kind::Row: return;
    }
}

bool BoundTree::scroll_to_reveal(NodeId element, std::uint64_t row) {
    Store& s = *store_;
    const Node* node = s.live_node(element);
    auto found = s.lists.find(element);
    if (node == nullptr || node->kind != "qel.list" || found == s.lists.end()) return false;
    if (row >= found->second.spec->item_count()) return false;
    return s.scroll_list(element, row);
}

// --- text --------------------------------------------------------------------------------------

std::optional<TextMetrics> BoundTree::measure_text(const std::string& text, const TextStyle& style, double size) {
    qel_toolkit_gtk::CanvasTextStyle font;
    if (style.family) {
        font.family = *style.family;
    } else if (style.monospace) {
        font.family = "monospace";
    }
    if (std::optional<std::uint16_t> weight = style.css_weight()) font.weight = *weight;
    font.italic = style.italic;
    return qel_toolkit_gtk::measure_text(text, font, size);
}

}  // namespace qel_core::tree
