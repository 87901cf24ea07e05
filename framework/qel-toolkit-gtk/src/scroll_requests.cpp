// Scroll requests on the frame clock: reveals and list scrolls, each owning its scrolled window
// through a token until it arrives, a newer request or the user takes the window, or it runs out of
// frames.

#include "qel_toolkit_gtk/scroll_views.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/controls.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"

namespace qel_toolkit_gtk {

namespace {

constexpr int kRequestFrameLimit = 240;
constexpr int kContentWaitLimit = 10;
constexpr double kEaseMicroseconds = 250000.0;

// The token counter of this thread; which request owns a window is the scroll watch's.
struct RequestTokens {
    std::uint64_t counter = 0;
};

bool holds_token(GtkWidget* scrolled, std::uint64_t token) { return scroll::scroll_request_of(scrolled) == token; }

void release_token(GtkWidget* scrolled, std::uint64_t token) {
    if (holds_token(scrolled, token)) scroll::end_scroll_request(scrolled);
}

// The window is the new request's until it arrives, a newer request takes it or user input on it
// ends it.
std::uint64_t take_window(GtkWidget* scrolled) {
    const std::uint64_t token = ++PerThread<RequestTokens>::get().counter;
    scroll::begin_scroll_request(scrolled, token);
    scroll::mark_interactions(scrolled);
    return token;
}

bool reached(GtkAdjustment* adjustment, std::optional<double> target) {
    return scroll::reveal_reached(gtk_adjustment_get_value(adjustment), gtk_adjustment_get_lower(adjustment),
                                  gtk_adjustment_get_upper(adjustment), gtk_adjustment_get_page_size(adjustment),
                                  target);
}

double ease_out(double t) { return 1 - std::pow(1 - t, 3); }

// The least movement that shows [start, start + size), the start winning.
// Not limited at the end: content still being laid out may grow to reach it.
double nearest_reveal(GtkAdjustment* adjustment, double start, double size) {
    return scroll::reveal_offset(scroll::RevealAlignment::Nearest, gtk_adjustment_get_value(adjustment),
                                 gtk_adjustment_get_page_size(adjustment), std::numeric_limits<double>::infinity(),
                                 start, size, 0);
}

// The motion shared by reveals and list scrolls: time, easing and arrival.
struct Motion {
    bool animated = false;
    bool started = false;
    gint64 start_time = 0;
    double start_h = 0;
    double start_v = 0;

    // Moves the adjustments towards the targets; true when both have arrived and the time is over.
    bool step(GdkFrameClock* clock, GtkAdjustment* h, GtkAdjustment* v, std::optional<double> target_h,
              std::optional<double> target_v) {
        double t = 1;
        if (animated) {
            const gint64 now = gdk_frame_clock_get_frame_time(clock);
            if (!started) {
                started = true;
                start_time = now;
                start_h = gtk_adjustment_get_value(h);
                start_v = gtk_adjustment_get_value(v);
            }
            t = std::clamp(static_cast<double>(now - start_time) / kEaseMicroseconds, 0.0, 1.0);
        }
        if (t >= 1 && reached(h, target_h) && reached(v, target_v)) return true;
        if (!animated) {
            start_h = gtk_adjustment_get_value(h);
            start_v = gtk_adjustment_get_value(v);
        }
        const double eased = ease_out(t);
        if (target_h) scroll::set_value_by_program(h, start_h + (*target_h - start_h) * eased);
        if (target_v) scroll::set_value_by_program(v, start_v + (*target_v - start_v) * eased);
        return false;
    }
};

struct RevealRequest {
    WeakRef scrolled;
    std::uint64_t token = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::optional<double> target_h;
    std::optional<double> target_v;
    int frames = 0;
    int waits = 0;
    Motion motion;
};

GtkWidget* scrolled_content(GtkWidget* scrolled) {
    GtkWidget* child = gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(scrolled));
    if (child != nullptr && GTK_IS_VIEWPORT(child)) child = gtk_viewport_get_child(GTK_VIEWPORT(child));
    return child;
}

// Content whose requested size the adjustments do not show yet is still being laid out.
bool content_pending(GtkWidget* scrolled, GtkAdjustment* h, GtkAdjustment* v) {
    GtkWidget* content = scrolled_content(scrolled);
    if (content == nullptr) return false;
    int width = -1;
    int height = -1;
    gtk_widget_get_size_request(content, &width, &height);
    return (height > 0 && gtk_adjustment_get_upper(v) + 0.5 < height) ||
           (width > 0 && gtk_adjustment_get_upper(h) + 0.5 < width);
}

gboolean reveal_tick(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
    return ffi_guard<gboolean>(FALSE, [&]() -> gboolean {
        auto& request = *static_cast<RevealRequest*>(data);
        if (!holds_token(widget, request.token)) return G_SOURCE_REMOVE;
        if (++request.frames > kRequestFrameLimit) {
            release_token(widget, request.token);
            return G_SOURCE_REMOVE;
        }
        auto* scrolled = GTK_SCROLLED_WINDOW(widget);
        GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(scrolled);
        GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(scrolled);
        if (!request.target_v && content_pending(widget, h, v) && request.waits < kContentWaitLimit) {
            ++request.waits;
            return G_SOURCE_CONTINUE;
        }
        if (!request.target_v) {
            request.target_h = nearest_reveal(h, request.x, request.width);
            request.target_v = nearest_reveal(v, request.y, request.height);
        }
        if (request.motion.step(clock, h, v, request.target_h, request.target_v)) {
            release_token(widget, request.token);
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    });
}

struct ListRequest {
    WeakRef list;
    std::uint64_t token = 0;
    ListScrollTarget target;
    std::optional<double> target_v;
    bool exact = false;
    // GTK's own scrolling to the row is asked for once per request.
    bool native_tried = false;
    int frames = 0;
    Motion motion;
};

// The row's top and height in content coordinates when GTK shows it now.
std::optional<std::pair<double, double>> bound_row_extent(GtkWidget* list, GtkWidget* scrolled, std::uint64_t row,
                                                          double value) {
    for (const BoundRow& bound : list_bound_rows(list)) {
        if (bound.row != row || bound.cell == nullptr || !gtk_widget_get_child_visible(bound.cell)) continue;
        graphene_rect_t bounds;
        if (!gtk_widget_compute_bounds(bound.cell, scrolled, &bounds) || bounds.size.height <= 0) continue;
        return std::pair{bounds.origin.y + value, static_cast<double>(bounds.size.height)};
    }
    return std::nullopt;
}

gboolean list_tick(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
    return ffi_guard<gboolean>(FALSE, [&]() -> gboolean {
        auto& request = *static_cast<ListRequest*>(data);
        if (!holds_token(widget, request.token)) return G_SOURCE_REMOVE;
        if (++request.frames > kRequestFrameLimit) {
            release_token(widget, request.token);
            return G_SOURCE_REMOVE;
        }
        ObjectRef list = request.list.lock();
        if (!list) {
            release_token(widget, request.token);
            return G_SOURCE_REMOVE;
        }
        // Rows still changing: the target waits for them.
        if (list_refresh_pending(list.as<GtkWidget>())) return G_SOURCE_CONTINUE;
        const std::uint32_t count = list_row_count(list.as<GtkWidget>()).value_or(0);
        if (count == 0) {
            release_token(widget, request.token);
            return G_SOURCE_REMOVE;
        }
        auto* scrolled = GTK_SCROLLED_WINDOW(widget);
        GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(scrolled);
        GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(scrolled);
        const double value = gtk_adjustment_get_value(v);
        const double page = gtk_adjustment_get_page_size(v);
        const double upper = gtk_adjustment_get_upper(v);
        if (!request.exact) {
            if (request.target.mode == ListScrollTarget::Mode::End) {
                request.target_v = std::max(upper - page, 0.0);
                request.exact = true;
            } else {
                const std::uint64_t row = std::min<std::uint64_t>(request.target.row, count - 1);
                // A row under a pinned section header stops below the header.
                const double inset = pinned_offset_for_row(list.as<GtkWidget>(), row);
                if (auto extent = bound_row_extent(list.as<GtkWidget>(), widget, row, value)) {
                    request.target_v = scroll::reveal_offset(request.target.alignment, value, page, upper - page,
                                                             extent->first, extent->second, inset);
                    request.exact = true;
                } else if (!request.target.animated && !std::exchange(request.native_tried, true) &&
                           list_scroll_to_row_native(list.as<GtkWidget>(), row)) {
                    // GTK brings the row in itself; the next frames find it bound.
                    return G_SOURCE_CONTINUE;
                } else {
                    // An estimate from the average row brings the row into view; once GTK binds it
                    // the target becomes exact.
                    const double average = upper / count;
                    request.target_v = scroll::reveal_offset(request.target.alignment, value, page, upper - page,
                                                             row * average, average, inset);
                }
            }
        }
        if (request.motion.step(clock, h, v, std::nullopt, request.target_v) && request.exact) {
            // Rows that change above the target later keep it in place where GTK can anchor.
            (void)list_anchor_first_visible(list.as<GtkWidget>());
            release_token(widget, request.token);
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    });
}

template <class Request>
void start_tick(GtkWidget* scrolled, std::unique_ptr<Request> request,
                gboolean (*tick)(GtkWidget*, GdkFrameClock*, gpointer)) {
    gtk_widget_add_tick_callback(scrolled, tick, request.release(), &delete_boxed<Request>);
}

}  // namespace

void scroll_adjustment_to(GtkWidget* view, double x, double y, double width, double height, bool animated) {
    if (view == nullptr || !GTK_IS_SCROLLED_WINDOW(view)) return;
    auto* scrolled = GTK_SCROLLED_WINDOW(view);
    if (!animated) {
        GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(scrolled);
        GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(scrolled);
        scroll::set_value_by_program(v, nearest_reveal(v, y, height));
        scroll::set_value_by_program(h, nearest_reveal(h, x, width));
    }
    auto request = std::make_unique<RevealRequest>();
    request->scrolled = WeakRef(view);
    request->token = take_window(view);
    request->x = x;
    request->y = y;
    request->width = width;
    request->height = height;
    request->motion.animated = animated;
    start_tick(view, std::move(request), &reveal_tick);
}

bool scroll_view_to(GtkWidget* view, ListScrollTarget target) {
    GtkWidget* scrolled = list_scrolled_window(view);
    if (scrolled == nullptr) return false;
    auto request = std::make_unique<ListRequest>();
    request->list = WeakRef(view);
    request->token = take_window(scrolled);
    request->target = target;
    request->motion.animated = target.animated;
    start_tick(scrolled, std::move(request), &list_tick);
    return true;
}

void watch_edge_overshot(GtkWidget* view, std::uint64_t node) {
    if (view == nullptr || !GTK_IS_SCROLLED_WINDOW(view)) return;
    connect_guarded<void(GtkScrolledWindow*, GtkPositionType)>(
        view, "edge-overshot", [node](GtkScrolledWindow*, GtkPositionType edge) {
            if (edge != GTK_POS_TOP) return;
            add_idle(G_PRIORITY_DEFAULT_IDLE,
                     [node] { emit_event(node, controls::named_event("pullrefresh:begin", std::string())); });
        });
}

}  // namespace qel_toolkit_gtk
