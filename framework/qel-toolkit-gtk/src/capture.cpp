#include "qel_toolkit_gtk/capture.hpp"

#include <adwaita.h>

#include <memory>

#include "qel/c_handle.hpp"
#include "qel_spec/platform.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"
#include "qel_toolkit_gtk/windows.hpp"

namespace qel_toolkit_gtk {

namespace {

struct CaptureEntry {
    WeakRef window;
    std::shared_ptr<qel_spec::capture::CaptureSlot> slot;
};

// Kept apart from the toolkit state: captures may be asked for before any view exists.
qel_spec::WidgetMap<CaptureEntry>& capture_registry() {
    thread_local qel_spec::WidgetMap<CaptureEntry> registry;
    return registry;
}

using RenderNode = qel::CHandle<GskRenderNode, &gsk_render_node_unref>;

// A dialog must have been on screen this long before its capture counts: its opening animation
// and first layouts are over by then.
constexpr double kDialogSettleSeconds = 0.4;

GdkRGBA capture_background() {
    const bool dark = adw_style_manager_get_dark(adw_style_manager_get_default()) != FALSE;
    return dark ? GdkRGBA{34 / 255.0F, 34 / 255.0F, 38 / 255.0F, 1}
                : GdkRGBA{250 / 255.0F, 250 / 255.0F, 251 / 255.0F, 1};
}

// The texture's pixels as premultiplied RGBA rows.
qel_core::tree::CapturedImage captured_pixels(GdkTexture* texture, double scale) {
    const int width = gdk_texture_get_width(texture);
    const int height = gdk_texture_get_height(texture);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint32_t> argb(count);
    gdk_texture_download(texture, reinterpret_cast<guchar*>(argb.data()), static_cast<gsize>(width) * 4);
    qel_core::tree::CapturedImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.scale = scale;
    image.pixels.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = argb[i];
        image.pixels[i * 4] = static_cast<std::uint8_t>(pixel >> 16);
        image.pixels[i * 4 + 1] = static_cast<std::uint8_t>(pixel >> 8);
        image.pixels[i * 4 + 2] = static_cast<std::uint8_t>(pixel);
        image.pixels[i * 4 + 3] = static_cast<std::uint8_t>(pixel >> 24);
    }
    return image;
}

qel_core::tree::CaptureResult capture_error(const char* text) { return std::unexpected(std::string(text)); }

}  // namespace

std::shared_ptr<qel_spec::capture::CaptureSlot> capture_slot_for_window(GtkWidget* window) {
    return capture_registry().update(window, [&](CaptureEntry& entry) {
        // A slot whose window died must not pass its request to a new window at the same address:
        // a request already begun there would never be painted again.
        if (!entry.slot || entry.window.lock().get() != window) {
            entry.window.set(window);
            entry.slot = std::make_shared<qel_spec::capture::CaptureSlot>();
        }
        return entry.slot;
    });
}

qel_core::tree::CaptureResult capture_widget(GtkWidget* widget) {
    if (widget == nullptr) return capture_error("no window");
    const int width = gtk_widget_get_width(widget);
    const int height = gtk_widget_get_height(widget);
    if (width <= 0 || height <= 0) return capture_error("zero-size window");
    ObjectRef paintable = ObjectRef::adopt(gtk_widget_paintable_new(widget));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable.as<GdkPaintable>(), snapshot, width, height);
    RenderNode node(gtk_snapshot_free_to_node(snapshot));
    if (!node) return capture_error("empty render node");
    const std::optional<double> scale = qel_spec::capture_scale_from_env();
    if (scale) {
        GtkSnapshot* scaled = gtk_snapshot_new();
        gtk_snapshot_scale(scaled, static_cast<float>(*scale), static_cast<float>(*scale));
        const GdkRGBA background = capture_background();
        const graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
        gtk_snapshot_append_color(scaled, &background, &area);
        gtk_snapshot_append_node(scaled, node.get());
        node.reset(gtk_snapshot_free_to_node(scaled));
        if (!node) return capture_error("empty render node");
    }
    GtkNative* native = gtk_widget_get_native(widget);
    if (native == nullptr) return capture_error("no native");
    GskRenderer* renderer = gtk_native_get_renderer(native);
    if (renderer == nullptr) return capture_error("no renderer");
    ObjectRef texture;
    if (scale) {
        const graphene_rect_t viewport =
            GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width * *scale), static_cast<float>(height * *scale));
        texture = ObjectRef::adopt(gsk_renderer_render_texture(renderer, node.get(), &viewport));
    } else {
        texture = ObjectRef::adopt(gsk_renderer_render_texture(renderer, node.get(), nullptr));
    }
    if (!texture) return capture_error("empty render node");
    return captured_pixels(texture.as<GdkTexture>(), scale.value_or(1.0));
}

qel_core::tree::CaptureResult capture_main_window(GtkToolkit& toolkit) {
    if (!toolkit.main_root_view) return capture_error("no window");
    return capture_widget(toolkit.main_root_view.as<GtkWidget>());
}

qel_core::tree::CaptureResult capture_view_window(GtkToolkit& toolkit) {
    if (!toolkit.main_root_view) return capture_error("no window");
    GtkRoot* root = gtk_widget_get_root(toolkit.main_root_view.as<GtkWidget>());
    if (root == nullptr) return capture_error("no window root");
    return capture_widget(GTK_WIDGET(root));
}

GtkWidget* find_sheet(GtkWidget* widget) {
    if (widget == nullptr) return nullptr;
    if (g_strcmp0(gtk_widget_get_css_name(widget), "sheet") == 0) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = find_sheet(child)) return found;
    }
    return nullptr;
}

qel_core::tree::CaptureResult capture_dialog(GtkWidget* view) {
    std::shared_ptr<shell::ShellWindow> record = shell::dialog_for_root(view);
    if (!record) return capture_widget(view);
    ObjectRef dialog = *record->dialog.borrow();
    if (!dialog) return capture_error("dialog not presented");
    GtkWidget* sheet = find_sheet(dialog.as<GtkWidget>());
    return capture_widget(sheet != nullptr ? sheet : dialog.as<GtkWidget>());
}

CaptureWait capture_after_paint(GtkToolkit& toolkit, GtkWidget* view, std::uint32_t request_id) {
    ObjectRef target;
    if (view != nullptr) {
        if (std::shared_ptr<shell::ShellWindow> record = shell::dialog_for_root(view)) {
            if (!record->presented_at || qel_spec::monotonic_seconds() - *record->presented_at < kDialogSettleSeconds) {
                return CaptureWaiting{};
            }
            ObjectRef dialog = *record->dialog.borrow();
            target = dialog ? dialog : ObjectRef::retain(view);
        } else {
            target = ObjectRef::retain(view);
        }
    } else if (toolkit.main_root_view) {
        target = toolkit.main_root_view;
    } else {
        return std::string("no window to capture");
    }
    auto* widget = target.as<GtkWidget>();
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    if (clock == nullptr) return CaptureWaiting{};
    std::shared_ptr<qel_spec::capture::CaptureSlot> slot = capture_slot_for_window(widget);
    if (qel_spec::capture::begin(*slot, request_id)) {
        // One paint answers the request; the handler goes with it.
        auto handler_id = std::make_shared<gulong>(0);
        *handler_id = connect_guarded<void(GdkFrameClock*)>(
            clock, "after-paint", [slot, request_id, handler_id](GdkFrameClock* painted) {
                if (*handler_id != 0) g_signal_handler_disconnect(painted, std::exchange(*handler_id, 0));
                qel_spec::capture::deliver(*slot, request_id, {});
            });
        gtk_widget_queue_draw(widget);
        gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
    }
    if (std::holds_alternative<qel_spec::capture::Ready>(qel_spec::capture::poll(*slot))) return CapturePainted{};
    return CaptureWaiting{};
}

}  // namespace qel_toolkit_gtk
