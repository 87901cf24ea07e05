// View animations: one record per view with four channels, sampled by one tick callback.

#include "qel_toolkit_gtk/animation.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "qel_core/tree/frame.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/canvas.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/gtk_handles.hpp"
#include "qel_toolkit_gtk/state.hpp"

namespace qel_toolkit_gtk {

namespace {

enum class ChannelState : std::uint8_t { Waiting = 0, Running = 1, Finished = 2 };

template <class V>
struct Channel {
    ChannelState state = ChannelState::Finished;
    std::int64_t started = 0;
    qel_spec::Animation animation;
    V from{};
    V to{};
    bool active() const { return state != ChannelState::Finished; }
};

struct ViewAnimation {
    Channel<double> opacity;
    Channel<Frame> frame;
    Channel<ViewTransform> transform;
    Channel<Rgba> background;
    // What the background ends as: the requested paint itself, so a role keeps following the theme.
    std::optional<Paint> final_background;
    double transform_width = 0;
    double transform_height = 0;
    std::optional<Frame> current_frame;
    ViewTransform current_transform;
    bool ticking = false;
};

struct AnimationTable {
    qel_spec::WidgetMap<ViewAnimation> records;
};

qel_spec::WidgetMap<ViewAnimation>& animations() { return PerThread<AnimationTable>::get().records; }

double lerp(double a, double b, double p) { return a + p * (b - a); }

Frame lerp(const Frame& a, const Frame& b, double p) {
    return Frame{lerp(a.x, b.x, p), lerp(a.y, b.y, p), lerp(a.width, b.width, p), lerp(a.height, b.height, p)};
}

ViewTransform lerp(const ViewTransform& a, const ViewTransform& b, double p) {
    ViewTransform out = b;
    out.tx = lerp(a.tx, b.tx, p);
    out.ty = lerp(a.ty, b.ty, p);
    out.sx = lerp(a.sx, b.sx, p);
    out.sy = lerp(a.sy, b.sy, p);
    out.rotation = lerp(a.rotation, b.rotation, p);
    return out;
}

Rgba lerp(const Rgba& a, const Rgba& b, double p) {
    return Rgba{lerp(a.red, b.red, p), lerp(a.green, b.green, p), lerp(a.blue, b.blue, p), lerp(a.alpha, b.alpha, p)};
}

void start_ticking(GtkWidget* view) {
    const bool was_ticking =
        animations().update(view, [](ViewAnimation& record) { return std::exchange(record.ticking, true); });
    if (!was_ticking) gtk_widget_add_tick_callback(view, view_animation_tick, nullptr, nullptr);
}

template <class V>
void restart(Channel<V>& channel, V from, V to, const qel_spec::Animation& animation) {
    channel.state = ChannelState::Waiting;
    channel.from = from;
    channel.to = to;
    channel.animation = animation;
}

// Advances a channel to frame time `now`; answers the value to apply when it ran.
template <class V>
std::optional<V> sample(Channel<V>& channel, std::int64_t now) {
    if (!channel.active()) return std::nullopt;
    if (channel.state == ChannelState::Waiting) {
        channel.state = ChannelState::Running;
        channel.started = now;
    }
    const qel_spec::Animation::Progress progress =
        channel.animation.progress(static_cast<double>(now - channel.started) / 1e6);
    if (progress.finished) {
        channel.state = ChannelState::Finished;
        return channel.to;
    }
    return lerp(channel.from, channel.to, progress.value);
}

std::optional<Rgba> solid_colour(const std::optional<Paint>& paint) {
    if (!paint || paint->tag != Paint::Tag::Color) return std::nullopt;
    return std::get<Color>(paint->payload).resolve();
}

}  // namespace

bool should_animate(GtkWidget* view, const std::optional<qel_spec::Animation>& animation) {
    return animation && (animation->duration_ms != 0 || animation->delay_ms != 0) && gtk_widget_get_mapped(view);
}

bool frame_moves(const Frame& from, const Frame& to) {
    return std::fabs(from.x - to.x) > 0.25 || std::fabs(from.y - to.y) > 0.25 ||
           std::fabs(from.width - to.width) > 0.25 || std::fabs(from.height - to.height) > 0.25;
}

ViewTransform current_transform(GtkWidget* view) {
    return animations()
        .with(view, [](ViewAnimation& record) { return record.current_transform; })
        .value_or(ViewTransform{});
}

void animate_opacity(GtkWidget* view, std::optional<qel_spec::Animation> animation, double opacity) {
    if (should_animate(view, animation)) {
        const double shown = gtk_widget_get_opacity(view);
        animations().update(view, [&](ViewAnimation& record) { restart(record.opacity, shown, opacity, *animation); });
        start_ticking(view);
        return;
    }
    (void)animations().with(view, [](ViewAnimation& record) { record.opacity.state = ChannelState::Finished; });
    gtk_widget_set_opacity(view, std::clamp(opacity, 0.0, 1.0));
}

void apply_child_transform(GtkFixed* parent, GtkWidget* view, const ViewTransform& transform, double width,
                           double height) {
    const ChildPosition origin = child_position(view).value_or(ChildPosition{});
    graphene_point_t point;
    if (transform.is_identity()) {
        point = GRAPHENE_POINT_INIT(origin.x, origin.y);
        TransformHandle moved(gsk_transform_translate(nullptr, &point));
        gtk_fixed_set_child_transform(parent, view, moved.get());
        redraw_culled_canvases();
        return;
    }
    const double w = width > 0 ? width : gtk_widget_get_width(view);
    const double h = height > 0 ? height : gtk_widget_get_height(view);
    const float px = static_cast<float>(transform.ax * w);
    const float py = static_cast<float>(transform.ay * h);
    point = GRAPHENE_POINT_INIT(static_cast<float>(transform.tx) + origin.x + px,
                                static_cast<float>(transform.ty) + origin.y + py);
    // Each step consumes the transform it is given and returns the combined one.
    TransformHandle built(gsk_transform_translate(nullptr, &point));
    built.reset(gsk_transform_rotate(built.release(), static_cast<float>(transform.rotation)));
    built.reset(
        gsk_transform_scale(built.release(), static_cast<float>(transform.sx), static_cast<float>(transform.sy)));
    graphene_point_t back = GRAPHENE_POINT_INIT(-px, -py);
    built.reset(gsk_transform_translate(built.release(), &back));
    gtk_fixed_set_child_transform(parent, view, built.get());
    redraw_culled_canvases();
}

void animate_position(GtkWidget* view, ViewTransform transform, std::optional<qel_spec::Animation> animation,
                      double width, double height) {
    GtkWidget* parent = gtk_widget_get_parent(view);
    if (parent == nullptr || !GTK_IS_FIXED(parent)) return;
    if (should_animate(view, animation)) {
        animations().update(view, [&](ViewAnimation& record) {
            restart(record.transform, record.current_transform, transform, *animation);
            record.transform_width = width;
            record.transform_height = height;
        });
        start_ticking(view);
        return;
    }
    animations().update(view, [&](ViewAnimation& record) {
        record.current_transform = transform;
        record.transform.state = ChannelState::Finished;
        record.transform_width = width;
        record.transform_height = height;
    });
    apply_child_transform(GTK_FIXED(parent), view, transform, width, height);
}

void set_view_frame(GtkWidget* view, Frame frame, std::optional<qel_spec::Animation> animation) {
    GtkWidget* parent = gtk_widget_get_parent(view);
    if (parent == nullptr || !GTK_IS_FIXED(parent)) {
        set_view_frame(view, frame);
        refresh_size_dependent_css(view, frame.width, frame.height);
        return;
    }
    const bool animate = should_animate(view, animation) && animations().update(view, [&](ViewAnimation& record) {
        if (!record.current_frame || !frame_moves(*record.current_frame, frame)) return false;
        restart(record.frame, *record.current_frame, frame, *animation);
        return true;
    });
    if (animate) {
        start_ticking(view);
        return;
    }
    animations().update(view, [&](ViewAnimation& record) {
        record.current_frame = frame;
        record.frame.state = ChannelState::Finished;
    });
    apply_fixed_frame(GTK_FIXED(parent), view, frame);
}

void animate_background(GtkWidget* view, const std::optional<Paint>& fill,
                        std::optional<qel_spec::Animation> animation) {
    std::optional<ViewDecoration> shown = view_decoration(view);
    const std::optional<Rgba> from = shown ? solid_colour(shown->fill) : std::nullopt;
    const std::optional<Rgba> to = solid_colour(fill);
    if (should_animate(view, animation) && from && to && !(*from == *to)) {
        animations().update(view, [&](ViewAnimation& record) {
            restart(record.background, *from, *to, *animation);
            record.final_background = fill;
        });
        start_ticking(view);
        return;
    }
    (void)animations().with(view, [](ViewAnimation& record) { record.background.state = ChannelState::Finished; });
    set_view_fill(view, fill);
}

gboolean view_animation_tick(GtkWidget* view, GdkFrameClock* clock, gpointer) {
    return ffi_guard(G_SOURCE_REMOVE, [&]() -> gboolean {
        const std::int64_t now = gdk_frame_clock_get_frame_time(clock);
        struct Sampled {
            std::optional<double> opacity;
            std::optional<Frame> frame;
            std::optional<ViewTransform> transform;
            std::optional<Rgba> background;
            bool background_finished = false;
            std::optional<Paint> final_background;
            double width = 0;
            double height = 0;
            bool running = false;
        };
        std::optional<Sampled> sampled = animations().with(view, [&](ViewAnimation& record) {
            Sampled out;
            out.opacity = sample(record.opacity, now);
            out.frame = sample(record.frame, now);
            out.transform = sample(record.transform, now);
            out.background = sample(record.background, now);
            out.background_finished = out.background && !record.background.active();
            out.final_background = record.final_background;
            if (out.transform) record.current_transform = *out.transform;
            if (out.frame) record.current_frame = *out.frame;
            out.width = record.transform_width;
            out.height = record.transform_height;
            out.running = record.opacity.active() || record.frame.active() || record.transform.active() ||
                          record.background.active();
            record.ticking = out.running;
            return out;
        });
        if (!sampled) return G_SOURCE_REMOVE;
        if (sampled->opacity) gtk_widget_set_opacity(view, std::clamp(*sampled->opacity, 0.0, 1.0));
        if (GtkWidget* parent = gtk_widget_get_parent(view); parent != nullptr && GTK_IS_FIXED(parent)) {
            if (sampled->frame) apply_fixed_frame(GTK_FIXED(parent), view, *sampled->frame);
            if (sampled->transform)
                apply_child_transform(GTK_FIXED(parent), view, *sampled->transform, sampled->width, sampled->height);
        }
        if (sampled->background_finished) {
            set_view_fill(view, sampled->final_background);
        } else if (sampled->background) {
            set_view_fill(view, Paint(Color::literal(*sampled->background)));
        }
        return sampled->running ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    });
}

qel_core::tree::Subscription add_frame_callback(GtkWidget* view, qel_core::tree::FrameCallback callback) {
    const std::uint64_t source =
        qel_core::frame::register_source([callback = std::move(callback)](qel_core::frame::FrameInfo info) mutable {
            if (callback) callback(info.time);
        });
    struct Pending {
        std::uint64_t source = 0;
        bool fired = false;
        WeakRef view;
        guint tick = 0;
    };
    auto pending = std::make_shared<Pending>();
    pending->source = source;
    pending->view.set(view);
    auto* data = new std::weak_ptr<Pending>(pending);
    pending->tick = gtk_widget_add_tick_callback(
        view,
        [](GtkWidget*, GdkFrameClock* clock, gpointer user) -> gboolean {
            return ffi_guard(G_SOURCE_REMOVE, [&]() -> gboolean {
                std::shared_ptr<Pending> live = static_cast<std::weak_ptr<Pending>*>(user)->lock();
                if (!live || live->fired) return G_SOURCE_REMOVE;
                live->fired = true;
                const double seconds = static_cast<double>(gdk_frame_clock_get_frame_time(clock)) / 1e6;
                qel_core::frame::deliver_tick(live->source, qel_core::frame::FrameInfo{std::nullopt, seconds});
                return G_SOURCE_REMOVE;
            });
        },
        data, &delete_boxed<std::weak_ptr<Pending>>);
    return qel_core::tree::Subscription(pending.get(), [pending](void*) {
        qel_core::frame::remove_source(pending->source);
        if (pending->fired) return;
        pending->fired = true;
        if (ObjectRef live = pending->view.lock()) gtk_widget_remove_tick_callback(live.as<GtkWidget>(), pending->tick);
    });
}

}  // namespace qel_toolkit_gtk
