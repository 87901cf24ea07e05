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
#include "qel_toolkit_gtk/scroll_views.hpp"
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
    s.roots.push_back(RootEntry{id, {}, description->window_size.width, description->window_size.height});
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
    s.roots.push_back(RootEntry{element, {}, width, height});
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

// Scrolls run as the backend's scroll requests: animated unless the system asks for reduced
// motion, and taken over by the user's own scrolling or by a later request.
void BoundTree::scroll_to(NodeId element, ScrollTarget target) {
    Store& s = *store_;
    const Node* node = s.live_node(element);
    if (node == nullptr || !node->view) return;
    const bool animated = !reduce_motion_now();
    if (node->kind == "qel.list") {
        switch (target.kind) {
            case ScrollTarget::Kind::Row:
                (void)s.scroll_list(element, target.row, 0, animated);
                return;
            case ScrollTarget::Kind::Edge: {
                // A list scrolls only along its rows.
                if (target.edge != ScrollEdge::Top && target.edge != ScrollEdge::Bottom) return;
                qel_toolkit_gtk::ListScrollTarget request;
                if (target.edge == ScrollEdge::Top) {
                    request.mode = qel_toolkit_gtk::ListScrollTarget::Mode::Row;
                    request.alignment = 1;
                } else {
                    request.mode = qel_toolkit_gtk::ListScrollTarget::Mode::End;
                }
                request.animated = animated;
                qel::ObjectRef view = node->view;
                (void)qel_toolkit_gtk::scroll_view_to(view.as<GtkWidget>(), request);
                return;
            }
            case ScrollTarget::Kind::Offset:
                return;
        }
        return;
    }
    qel::ObjectRef view = node->view;
    GtkWidget* widget = view.as<GtkWidget>();
    if (node->kind != "qel.scroll" || !GTK_IS_SCROLLED_WINDOW(widget)) return;
    const Size frame = node->frame ? Size{node->frame->width, node->frame->height} : Size{};
    // The content's extent: what layout reported, else what the scrolled window holds.
    Size content = node->content_size.value_or(
        Size{gtk_adjustment_get_upper(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(widget))),
             gtk_adjustment_get_upper(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(widget)))});
    const bool rtl = layout_is_rtl();
    Rect shown{0, 0, 1, 1};
    switch (target.kind) {
        case ScrollTarget::Kind::Edge:
            switch (target.edge) {
                case ScrollEdge::Top:
                    break;
                case ScrollEdge::Bottom:
                    shown.y = std::fmax(content.height - 1, 0.0);
                    break;
                case ScrollEdge::Leading:
                    shown.x = rtl ? std::fmax(content.width - 1, 0.0) : 0;
                    break;
                case ScrollEdge::Trailing:
                    shown.x = rtl ? 0 : std::fmax(content.width - 1, 0.0);
                    break;
                default:
                    return;
            }
            break;
        case ScrollTarget::Kind::Offset:
            if (!std::isfinite(target.x) || !std::isfinite(target.y)) return;
            shown = Rect{target.x, target.y, frame.width, frame.height};
            break;
        case ScrollTarget::Kind::Row:
            return;
    }
    qel_toolkit_gtk::scroll_adjustment_to(widget, shown.x, shown.y, shown.width, shown.height, animated);
}

bool BoundTree::scroll_to_reveal(NodeId element, std::uint64_t row) {
    Store& s = *store_;
    const Node* node = s.live_node(element);
    auto found = s.lists.find(element);
    if (node == nullptr || node->kind != "qel.list" || found == s.lists.end()) return false;
    if (row >= found->second.spec->item_count()) return false;
    return s.scroll_list(element, row, 0, !reduce_motion_now());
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
