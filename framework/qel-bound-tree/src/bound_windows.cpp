// Windows as roots of the tree and the window commands, scrolling of lists and scroll views, and
// text measurement, each handed to the backend or to GTK.

#include <algorithm>
#include <cmath>
#include <utility>

#include "bound_store.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_spec/app.hpp"
#include "qel_toolkit_gtk/measure.hpp"
#include "qel_raster/replay.hpp"
#include "qel_toolkit_gtk/scroll_views.hpp"
#include "qel_toolkit_gtk/windows.hpp"

namespace qel_core::tree {

// --- windows -----------------------------------------------------------------------------------

namespace {

qel_toolkit_gtk::shell::ShellWindowKind shell_kind(windows::WindowKind kind) {
    using qel_toolkit_gtk::shell::ShellWindowKind;
    switch (kind) {
        case windows::WindowKind::Plain:
            return ShellWindowKind::Window;
        case windows::WindowKind::Settings:
            return ShellWindowKind::Preferences;
        case windows::WindowKind::About:
            return ShellWindowKind::Dialog;
    }
    // A kind the tree does not know opens a plain dialog.
    return ShellWindowKind::Dialog;
}

}  // namespace

NodeId BoundTree::open_window(AnyValue window, windows::WindowKind kind) {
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
    std::optional<qel::ObjectRef> view =
        qel_toolkit_gtk::shell::open_window(s.toolkit, packed(id), *description, shell_kind(kind));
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

namespace {

qel_toolkit_gtk::shell::WindowState toolkit_window_state(windows::WindowState state) {
    using Shown = qel_toolkit_gtk::shell::WindowState;
    switch (state) {
        case windows::WindowState::Minimized:
            return Shown::Minimized;
        case windows::WindowState::Maximized:
            return Shown::Maximized;
        case windows::WindowState::FullScreen:
            return Shown::Fullscreen;
        case windows::WindowState::Normal:
            break;
    }
    return Shown::Normal;
}

}  // namespace

void BoundTree::set_window_state(NodeId element, windows::WindowState state) {
    Store& s = *store_;
    if (const Node* node = s.live_node(element); node != nullptr && node->view) {
        qel::ObjectRef view = node->view;
        qel_toolkit_gtk::shell::WindowRequest request;
        request.tag = qel_toolkit_gtk::shell::WindowRequest::Tag::State;
        request.state = toolkit_window_state(state);
        qel_toolkit_gtk::shell::set_window_state(s.toolkit, view.as<GtkWidget>(), request);
    }
}

// --- scrolling ---------------------------------------------------------------------------------

namespace {

// A list scrolls along its rows only: to a row, or to its top or bottom edge.
void scroll_list_view(BoundTree::Store& s, NodeId element, GtkWidget* view, const ScrollTarget& target, bool animated) {
    if (target.kind == ScrollTarget::Kind::Row) {
        (void)s.scroll_list(element, target.row, qel_toolkit_gtk::scroll::RevealAlignment::Nearest, animated);
        return;
    }
    if (target.kind != ScrollTarget::Kind::Edge) return;
    if (target.edge != ScrollEdge::Top && target.edge != ScrollEdge::Bottom) return;
    qel_toolkit_gtk::ListScrollTarget request;
    if (target.edge == ScrollEdge::Top) {
        request.mode = qel_toolkit_gtk::ListScrollTarget::Mode::Row;
        request.alignment = qel_toolkit_gtk::scroll::RevealAlignment::Start;
    } else {
        request.mode = qel_toolkit_gtk::ListScrollTarget::Mode::End;
    }
    request.animated = animated;
    (void)qel_toolkit_gtk::scroll_view_to(view, request);
}

// The point of the content an edge names: the leading edge is on the right of right-to-left
// content. None for an edge there is no such point for.
std::optional<Rect> edge_of_content(ScrollEdge edge, Size content, bool rtl) {
    const double right = std::fmax(content.width - 1, 0.0);
    switch (edge) {
        case ScrollEdge::Top:
            return Rect{0, 0, 1, 1};
        case ScrollEdge::Bottom:
            return Rect{0, std::fmax(content.height - 1, 0.0), 1, 1};
        case ScrollEdge::Leading:
            return Rect{rtl ? right : 0, 0, 1, 1};
        case ScrollEdge::Trailing:
            return Rect{rtl ? 0 : right, 0, 1, 1};
    }
    return std::nullopt;
}

// The rectangle of a scroll view's content a target asks to show; none for a target a scroll
// view does not take.
std::optional<Rect> scroll_view_target(const Node& node, GtkScrolledWindow* widget, const ScrollTarget& target,
                                       bool rtl) {
    if (target.kind == ScrollTarget::Kind::Edge) {
        // The content's extent: what layout reported, else what the scrolled window holds.
        const Size content =
            node.content_size.value_or(Size{gtk_adjustment_get_upper(gtk_scrolled_window_get_hadjustment(widget)),
                                            gtk_adjustment_get_upper(gtk_scrolled_window_get_vadjustment(widget))});
        return edge_of_content(target.edge, content, rtl);
    }
    if (target.kind != ScrollTarget::Kind::Offset || !std::isfinite(target.x) || !std::isfinite(target.y)) {
        return std::nullopt;
    }
    const Size frame = node.frame ? Size{node.frame->width, node.frame->height} : Size{};
    return Rect{target.x, target.y, frame.width, frame.height};
}

// The list whose cell has `cell_root` as its root scrolls to that cell's row.
bool reveal_cell_row(BoundTree& tree, BoundTree::Store& s, NodeId cell_root, bool animated) {
    std::optional<NodeId> list = s.cell_container(cell_root);
    auto entry = list ? s.lists.find(*list) : s.lists.end();
    if (entry == s.lists.end()) return false;
    auto cell = std::find_if(entry->second.cells.begin(), entry->second.cells.end(),
                             [&](const auto& shown) { return shown.second.root == cell_root; });
    if (cell == entry->second.cells.end()) return false;
    const std::vector<std::uint64_t> rows = tree.list_row_ids(*list);
    auto row = std::find(rows.begin(), rows.end(), cell->first);
    GtkWidget* view = s.native_view_of(*list);
    if (row == rows.end() || view == nullptr) return false;
    qel_toolkit_gtk::ListScrollTarget request;
    request.mode = qel_toolkit_gtk::ListScrollTarget::Mode::Row;
    request.row = static_cast<std::uint64_t>(row - rows.begin());
    request.alignment = qel_toolkit_gtk::scroll::RevealAlignment::Nearest;
    request.animated = animated;
    return qel_toolkit_gtk::scroll_view_to(view, request);
}

}  // namespace

// Scrolls run as the backend's scroll requests: animated unless the system asks for reduced
// motion, and taken over by the user's own scrolling or by a later request.
void BoundTree::scroll_to(NodeId element, ScrollTarget target) {
    Store& s = *store_;
    const bool animated = !reduce_motion_now();
    if (target.kind == ScrollTarget::Kind::Id) {
        if (std::optional<NodeId> found = find_by_id(target.id)) (void)scroll_reveal(*found, animated);
        return;
    }
    const Node* node = s.live_node(element);
    if (node == nullptr || !node->view) return;
    qel::ObjectRef view = node->view;
    GtkWidget* widget = view.as<GtkWidget>();
    if (node->kind == "qel.list") {
        scroll_list_view(s, element, widget, target, animated);
        return;
    }
    if (node->kind != "qel.scroll" || !GTK_IS_SCROLLED_WINDOW(widget)) return;
    const std::optional<Rect> shown =
        scroll_view_target(*node, GTK_SCROLLED_WINDOW(widget), target, s.right_to_left(element));
    if (shown) qel_toolkit_gtk::scroll_adjustment_to(widget, shown->x, shown->y, shown->width, shown->height, animated);
}

bool BoundTree::scroll_to_reveal(NodeId element, std::uint64_t row) {
    Store& s = *store_;
    const Node* node = s.live_node(element);
    auto found = s.lists.find(element);
    if (node == nullptr || node->kind != "qel.list" || found == s.lists.end()) return false;
    if (row >= found->second.spec->item_count()) return false;
    return s.scroll_list(element, row, qel_toolkit_gtk::scroll::RevealAlignment::Nearest, !reduce_motion_now());
}

// Brings a placed node into view: the nearest scroll view above it shows the node's frame, moved
// by the origins of the views between them (each view's frame is relative to its own host); a
// node in a list's cell with no scroll view between has the list scroll to its row.
bool BoundTree::scroll_reveal(NodeId element, bool animated) {
    Store& s = *store_;
    const Node* node = s.live_node(element);
    if (node == nullptr || !node->frame) return false;
    animated = animated && !reduce_motion_now();
    Rect shown = *node->frame;
    NodeId top = element;
    for (NodeId at = node->parent; const Node* up = s.live_node(at); at = up->parent) {
        if (up->kind == "qel.scroll") {
            qel::ObjectRef view = up->view;
            GtkWidget* widget = view ? view.as<GtkWidget>() : nullptr;
            if (widget == nullptr || !GTK_IS_SCROLLED_WINDOW(widget)) return false;
            qel_toolkit_gtk::scroll_adjustment_to(widget, shown.x, shown.y, shown.width, shown.height, animated);
            return true;
        }
        if (up->view && up->frame) {
            shown.x += up->frame->x;
            shown.y += up->frame->y;
        }
        top = at;
        if (up->parent == at) break;
    }
    return reveal_cell_row(*this, s, top, animated);
}

// --- text --------------------------------------------------------------------------------------

std::optional<TextMetrics> BoundTree::measure_text(const std::string& text, const TextStyle& style, double size) {
    qel_raster::CanvasTextStyle font;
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
