// What the tree puts on top of the element tree and what it reads back from the screen: popovers
// as roots of their own, toasts, announcements and focus, header items and the window toolbar,
// window drag regions, window captures, the image codec, and the reports automation reads of a
// view (visibility, bounds, monitors, capabilities).

#include <algorithm>
#include <cmath>
#include <utility>

#include "bound_store.hpp"
#include "qel/log.hpp"
#include "qel_toolkit_gtk/a11y.hpp"
#include "qel_toolkit_gtk/app.hpp"
#include "qel_toolkit_gtk/capture.hpp"
#include "qel_toolkit_gtk/header_toolbar.hpp"
#include "qel_toolkit_gtk/image_codec.hpp"
#include "qel_toolkit_gtk/offscreen.hpp"
#include "qel_toolkit_gtk/pdf.hpp"
#include "qel_toolkit_gtk/presentations.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "qel_toolkit_gtk/scroll_views.hpp"
#include "qel_toolkit_gtk/setters.hpp"
#include "qel_toolkit_gtk/shell_tray.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/window_chrome.hpp"

namespace qel_core::tree {

namespace {

// Room left around a popover inside its window, and the widest a popover gets.
constexpr double kPopoverMargin = 24;
constexpr double kPopoverMaxWidth = 320;

// Paint requests are numbered per thread; 0 is never used.
std::uint32_t next_capture_request() {
    thread_local std::uint32_t counter = 0;
    if (++counter == 0) ++counter;
    return counter;
}

}  // namespace

// --- popovers ----------------------------------------------------------------------------------

Size BoundTree::Store::popover_size(NodeId anchor, NodeId content) {
    double window_width = roots.front().width;
    double window_height = roots.front().height;
    NodeId at = anchor;
    for (std::size_t steps = 0; steps <= nodes.size(); ++steps) {
        auto root = std::find_if(roots.begin(), roots.end(), [&](const RootEntry& entry) { return entry.root == at; });
        if (root != roots.end()) {
            window_width = root->width;
            window_height = root->height;
            break;
        }
        const Node* node = live_node(at);
        if (node == nullptr) break;
        if (live_node(node->parent) == nullptr || node->parent == at) {
            std::optional<NodeId> container = cell_container(at);
            if (!container) break;
            at = *container;
            continue;
        }
        at = node->parent;
    }
    const double proposal = std::min(std::max(window_width - kPopoverMargin, 1.0), kPopoverMaxWidth);
    const Size measured = measure(content, layout::SizeProposal{proposal, std::nullopt});
    return Size{std::min(proposal, std::max(1.0, measured.width)),
                std::min(std::max(1.0, window_height - kPopoverMargin), std::max(1.0, measured.height))};
}

bool BoundTree::show_popover(NodeId anchor, NodeId content) {
    Store& s = *store_;
    std::optional<NodeId> anchor_view = s.view_node(anchor);
    const Node* shown = s.live_node(content);
    if (!anchor_view || shown == nullptr || !shown->view) return false;
    if (s.popovers.contains(anchor)) return false;
    const Size size = s.popover_size(anchor, content);
    qel::ObjectRef anchor_ref = s.expect(*anchor_view).view;
    qel::ObjectRef content_ref = s.expect(content).view;
    if (!qel_toolkit_gtk::present_popover(anchor_ref.as<GtkWidget>(), content_ref.as<GtkWidget>(), packed(content),
                                          size.width, size.height)) {
        return false;
    }
    s.popovers[anchor] = content;
    s.roots.push_back(RootEntry{content, anchor, size.width, size.height});
    s.dirty = true;
    s.measure(content, layout::SizeProposal{size.width, size.height});
    s.commit(content, Rect{0, 0, size.width, size.height}, true, 0, 0);
    return true;
}

void BoundTree::dismiss_popover(NodeId anchor, NodeId content) {
    Store& s = *store_;
    if (auto found = s.popovers.find(anchor); found != s.popovers.end() && found->second == content) {
        s.popovers.erase(found);
        std::erase_if(s.roots, [&](const RootEntry& root) { return root.root == content; });
        if (const Node* shown = s.live_node(content); shown != nullptr && shown->view) {
            qel::ObjectRef view = shown->view;
            qel_toolkit_gtk::dismiss_popover(view.as<GtkWidget>());
        }
    }
    if (s.live_node(content) != nullptr) remove_from_parent(content);
}

// --- toasts, announcements and focus -----------------------------------------------------------

void BoundTree::show_toast(NodeId element, std::string text) {
    Store& s = *store_;
    if (std::optional<NodeId> owner = s.view_node(element)) {
        qel::ObjectRef view = s.expect(*owner).view;
        qel_toolkit_gtk::show_toast(view.as<GtkWidget>(), text);
    }
}

void BoundTree::announce(std::string text, AnnouncePriority priority) {
    // The announcement goes out through the main window's accessible.
    Store& s = *store_;
    const Node* main = s.live_node(s.roots.front().root);
    if (main == nullptr || !main->view) return;
    qel::ObjectRef view = main->view;
    qel_toolkit_gtk::announce(view.as<GtkWidget>(), text, static_cast<std::uint8_t>(priority));
}

void BoundTree::focus_element(NodeId element, bool focused) {
    Store& s = *store_;
    if (std::optional<NodeId> owner = s.view_node(element)) {
        qel::ObjectRef view = s.expect(*owner).view;
        qel_toolkit_gtk::focus_view(view.as<GtkWidget>(), focused);
    }
}

void BoundTree::set_modal_focus(NodeId element, bool on) {
    Store& s = *store_;
    if (std::optional<NodeId> owner = s.view_node(element)) {
        qel::ObjectRef view = s.expect(*owner).view;
        qel_toolkit_gtk::set_modal_focus(view.as<GtkWidget>(), packed(*owner), on);
    }
}

// --- header items, toolbar and window chrome ---------------------------------------------------

bool BoundTree::set_header_items(NodeId window, std::vector<toolbar::ToolbarOp> ops) {
    Store& s = *store_;
    const Node* node = s.live_node(window);
    if (node == nullptr || !node->view) return false;
    qel::ObjectRef view = node->view;
    for (const toolbar::ToolbarOp& op : ops) {
        if (const auto* insert = std::get_if<toolbar::ToolbarOp::Insert>(&op.op); insert && !insert->item.id.empty()) {
            s.add_known_id(insert->item.id);
        }
    }
    return qel_toolkit_gtk::set_header_items(view.as<GtkWidget>(), ops);
}

bool BoundTree::update_toolbar(NodeId window, toolbar::ToolbarItemUpdate update) {
    const Node* node = store_->live_node(window);
    if (node == nullptr || !node->view) return false;
    qel::ObjectRef view = node->view;
    qel_toolkit_gtk::update_toolbar(view.as<GtkWidget>(), update);
    return true;
}

void BoundTree::set_window_drag_region(NodeId element, bool enabled) {
    Store& s = *store_;
    std::optional<NodeId> owner = s.view_node(element);
    if (!owner) {
        QEL_LOG_WARN("qel_core::tree",
                     "window_drag_region found no native view under the target node; give the region a piece with a "
                     "native view (a background, a row)");
        return;
    }
    qel::ObjectRef view = s.expect(*owner).view;
    qel_toolkit_gtk::shell::set_window_drag_region(view.as<GtkWidget>(), enabled);
}

// --- captures ----------------------------------------------------------------------------------

// A capture waits for the next paint of the window, which happens on a later frame: until then
// the answer is the "waiting for a paint" error, and the caller asks again after the main loop
// has run. Every ask for the same target polls the same paint request.
CaptureResult BoundTree::capture_after_paint(NodeId element) {
    Store& s = *store_;
    qel::ObjectRef view;
    NodeId target{};
    if (!element.is_none() && element != s.roots.front().root) {
        const Node* node = s.live_node(element);
        if (node == nullptr || !node->view) return std::unexpected(std::string("window is gone"));
        view = node->view;
        target = element;
    }
    auto request = s.capture_requests.try_emplace(target, 0).first;
    if (request->second == 0) request->second = next_capture_request();
    const qel_toolkit_gtk::CaptureWait wait =
        qel_toolkit_gtk::capture_after_paint(s.toolkit, view.as<GtkWidget>(), request->second);
    if (std::holds_alternative<qel_toolkit_gtk::CaptureWaiting>(wait)) {
        return std::unexpected(std::string(kCaptureWaiting));
    }
    s.capture_requests.erase(target);
    if (const auto* error = std::get_if<std::string>(&wait)) return std::unexpected(*error);
    if (view) return qel_toolkit_gtk::capture_widget(view.as<GtkWidget>());
    return qel_toolkit_gtk::capture_main_window(s.toolkit);
}

CaptureResult BoundTree::capture_main_window() { return qel_toolkit_gtk::capture_main_window(store_->toolkit); }

CaptureResult BoundTree::capture_element_window(NodeId) {
    return qel_toolkit_gtk::capture_view_window(store_->toolkit);
}

CaptureResult BoundTree::capture_dialog(NodeId element) {
    Store& s = *store_;
    if (element == s.roots.front().root) return qel_toolkit_gtk::capture_main_window(s.toolkit);
    const Node* node = s.live_node(element);
    if (node == nullptr || !node->view) return std::unexpected(std::string("window is gone"));
    qel::ObjectRef view = node->view;
    return qel_toolkit_gtk::capture_dialog(view.as<GtkWidget>());
}

std::optional<NativeView> BoundTree::root_view() { return native_view(store_->roots.front().root); }

// --- images ------------------------------------------------------------------------------------

void BoundTree::decode_image(std::vector<std::uint8_t> bytes, std::uint64_t key) {
    qel_toolkit_gtk::decode_image(key, bytes);
}

void BoundTree::encode_image(AnyValue image, qel_spec::ImageFormat format, std::uint8_t quality, std::uint64_t key) {
    const auto* image_id = image.get_if<std::uint64_t>();
    if (image_id == nullptr) return;
    qel_toolkit_gtk::EncodeOptions options;
    options.format = format;
    options.quality = std::min<double>(quality, 100) / 100.0;
    qel_toolkit_gtk::encode_image(key, *image_id, options);
}

std::vector<std::uint8_t> BoundTree::image_format_codes() {
    const std::array<std::uint8_t, 4> codes = qel_toolkit_gtk::size_classes();
    return {codes.begin(), codes.end()};
}

void BoundTree::cancel_image_load(std::uint64_t key) { qel_toolkit_gtk::cancel_pending_load(key); }

// 1 while the backend holds a decoded, rendered or encoded image under the key, else 0.
qel_core::tree::LoadState BoundTree::pending_load_state(std::uint64_t key) {
    return qel_toolkit_gtk::pending_load_state(key).has_value() ? qel_core::tree::LoadState::Pending
                                                                : qel_core::tree::LoadState::None;
}

void BoundTree::render_draw_list(AnyValue draw_list, Size size, double scale, std::uint64_t key) {
    qel_toolkit_gtk::render_boxed_draw_list(draw_list, size, scale, key);
}

void BoundTree::export_pdf(AnyValue pages, std::uint64_t key) { qel_toolkit_gtk::export_boxed_pdf(pages, key); }

// --- application services ----------------------------------------------------------------------

bool BoundTree::toggle_sidebar(NodeId element) {
    const Node* node = store_->live_node(element);
    if (node == nullptr || !node->view) return false;
    qel::ObjectRef view = node->view;
    return qel_toolkit_gtk::toggle_sidebar(view.as<GtkWidget>());
}

void BoundTree::set_launcher_badge(std::optional<std::uint32_t> count) {
    qel_toolkit_gtk::shell::set_launcher_count(count);
}

// A value shows the bar at that fraction; none hides it.
void BoundTree::set_launcher_progress(std::optional<double> progress) {
    qel_toolkit_gtk::shell::set_launcher_progress(progress, false);
}

// The item is one status item's spec, or the whole list of them; none, or a box of anything
// else, removes every item.
void BoundTree::set_status_item(std::optional<AnyValue> item) {
    using qel_toolkit_gtk::shell::tray::StatusItemSpec;
    std::vector<StatusItemSpec> specs;
    if (item) {
        if (const auto* one = item->get_if<StatusItemSpec>()) specs.push_back(*one);
        if (const auto* many = item->get_if<std::vector<StatusItemSpec>>()) specs = *many;
    }
    qel_toolkit_gtk::shell::tray::update_status_item(specs);
}

void BoundTree::set_status_mode(bool keep_running) { qel_toolkit_gtk::shell::hold_application(keep_running); }

void BoundTree::enable_pull_to_refresh(NodeId element, std::uint64_t token) {
    const Node* node = store_->live_node(element);
    if (node == nullptr || !node->view) return;
    qel::ObjectRef view = node->view;
    qel_toolkit_gtk::watch_edge_overshot(view.as<GtkWidget>(), token);
}

// --- what automation reads of the screen -------------------------------------------------------

Visibility BoundTree::visibility(NodeId element) {
    const Node* node = store_->live_node(element);
    if (node == nullptr || !node->view) return Visibility::Detached;
    qel::ObjectRef view = node->view;
    return qel_toolkit_gtk::view_visibility(view.as<GtkWidget>()).visibility;
}

// What the native control itself shows, read from the widget rather than from the element's
// record: text (a picker's chosen label, a text area's text), checked state, value and enabled.
// An id on a wrapper without a view of its own reads the view the wrapper stands for, the control
// a player meets.
std::optional<NativeSnapshot> BoundTree::control_snapshot(NodeId element) {
    const std::optional<NodeId> own = store_->view_node(element);
    const Node* node = own ? store_->live_node(*own) : nullptr;
    if (node == nullptr || !node->view) return std::nullopt;
    qel::ObjectRef view = node->view;
    qel_toolkit_gtk::ViewReport report = qel_toolkit_gtk::view_visibility(view.as<GtkWidget>());
    NativeSnapshot snapshot;
    snapshot.text = std::move(report.text);
    snapshot.number = report.value;
    snapshot.on = report.checked;
    snapshot.enabled = report.enabled;
    snapshot.visible = report.visibility == Visibility::Drawn;
    if (qel_toolkit_gtk::accessibility_readable(view.as<GtkWidget>())) {
        snapshot.role = qel_toolkit_gtk::exposed_accessibility(view.as<GtkWidget>()).role;
    }
    return snapshot;
}

// The view's own frame in its window, at the opacity of every view it sits in.
namespace {
// The common part of two rectangles; an empty one where they do not meet.
Rect clip_intersection(const Rect& a, const Rect& b) {
    const double left = std::fmax(a.x, b.x);
    const double top = std::fmax(a.y, b.y);
    const double right = std::fmin(a.x + a.width, b.x + b.width);
    const double bottom = std::fmin(a.y + a.height, b.y + b.height);
    return Rect{left, top, std::fmax(right - left, 0.0), std::fmax(bottom - top, 0.0)};
}
}  // namespace

std::optional<ViewBounds> BoundTree::view_bounds(NodeId element) {
    Store& s = *store_;
    // An element whose id sits on a wrapper without a view of its own (a tile's tap and label
    // around its background) is drawn by the view the wrapper stands for.
    const std::optional<NodeId> own = s.view_node(element);
    const Node* node = own ? s.live_node(*own) : nullptr;
    if (node == nullptr || !node->view) return std::nullopt;
    qel::ObjectRef view = node->view;
    std::optional<ViewBounds> bounds = qel_toolkit_gtk::view_bounds(view.as<GtkWidget>());
    if (!bounds) return std::nullopt;
    // A view's own clip limits what it holds, not the view itself.
    bounds->clip.reset();
    Point translation = bounds->translation.value_or(Point{});
    for (NodeId at = node->parent; const Node* up = s.live_node(at); at = up->parent) {
        if (up->view) {
            qel::ObjectRef outer = up->view;
            if (std::optional<ViewBounds> around = qel_toolkit_gtk::view_bounds(outer.as<GtkWidget>())) {
                bounds->opacity *= around->opacity;
                if (around->translation) {
                    translation.x += around->translation->x;
                    translation.y += around->translation->y;
                }
                if (!bounds->background) bounds->background = around->background;
                if (around->clip)
                    bounds->clip = bounds->clip ? clip_intersection(*bounds->clip, *around->clip) : *around->clip;
            }
        }
        if (up->parent == at) break;
    }
    bounds->translation = translation;
    return bounds;
}

namespace {

// The node above `at`: its parent, or for a list's or tree's cell the element that shows it; none
// at a root.
std::optional<NodeId> node_above(BoundTree::Store& s, NodeId at) {
    const Node* node = s.live_node(at);
    if (node == nullptr || s.is_root(at)) return std::nullopt;
    if (s.live_node(node->parent) == nullptr || node->parent == at) return s.cell_container(at);
    return node->parent;
}

bool at_or_above(BoundTree::Store& s, NodeId upper, NodeId lower) {
    std::optional<NodeId> at = lower;
    for (std::size_t steps = 0; at && steps <= s.nodes.size(); ++steps, at = node_above(s, *at)) {
        if (*at == upper) return true;
    }
    return false;
}

}  // namespace

std::optional<ScreenPresence> BoundTree::screen_presence(NodeId element) {
    Store& s = *store_;
    // Read where the element is drawn: its own view, the one a wrapper without a view stands for (a
    // tile's tap and label around its background), else the nearest view around it.
    std::optional<NodeId> host = s.view_node(element);
    if (!host) host = element;
    for (std::size_t steps = 0; host && steps <= s.nodes.size(); ++steps) {
        const Node* node = s.live_node(*host);
        if (node == nullptr) return std::nullopt;
        if (node->view) break;
        host = node_above(s, *host);
    }
    if (!host) return std::nullopt;
    qel::ObjectRef view = s.live_node(*host)->view;
    qel_toolkit_gtk::ViewPresence seen = qel_toolkit_gtk::view_presence(view.as<GtkWidget>());
    ScreenPresence out{.shown = seen.shown, .inside = seen.inside, .placed = seen.placed, .pointer = seen.pointer};
    // A page that another replaced stays mapped under the cover presented over it: what the cover
    // hides whole is not shown.
    for (std::uint32_t index = 0; out.shown && index < s.nodes.size(); ++index) {
        const Node& candidate = s.nodes[index];
        if ((candidate.version & 1u) == 0 || candidate.kind != "qel.cover" || !candidate.view) continue;
        const NodeId cover{candidate.version, index};
        if (at_or_above(s, cover, element)) continue;
        qel::ObjectRef cover_view = candidate.view;
        if (qel_toolkit_gtk::hides_whole(cover_view.as<GtkWidget>(), view.as<GtkWidget>())) out.shown = false;
    }
    if (seen.under_pointer == nullptr) return out;
    // The element whose view the press would reach: the nearest widget at or around the hit that is
    // some node's view.
    for (GtkWidget* widget = seen.under_pointer; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
        for (std::uint32_t index = 0; index < s.nodes.size(); ++index) {
            const Node& candidate = s.nodes[index];
            if ((candidate.version & 1u) == 0 || candidate.view.get() != static_cast<void*>(widget)) continue;
            const NodeId hit{candidate.version, index};
            out.pointer_hits = at_or_above(s, element, hit) || at_or_above(s, hit, element);
            return out;
        }
    }
    return out;
}

std::vector<Monitor> BoundTree::monitors() { return qel_toolkit_gtk::monitors(); }

bool BoundTree::transitions_running() { return !qel_toolkit_gtk::scrolling_settled(); }

}  // namespace qel_core::tree
