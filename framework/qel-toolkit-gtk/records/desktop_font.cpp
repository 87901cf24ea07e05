// The desktop's interface font for the canvas's raster, read from GTK's font setting. The raster
// asks no GTK itself; every program linking the backend installs this reader while its statics are
// made (this file is linked whole, like the renderer records), so canvas text and text measurement
// follow the desktop's font as soon as GTK is initialised, and the off-screen family before then.

#include <gtk/gtk.h>

#include <mutex>
#include <optional>
#include <string>

#include "qel/gobject_ref.hpp"
#include "qel_raster/replay.hpp"

namespace qel_toolkit_gtk {

namespace {

// The family GTK's font setting names; none when it names no family.
std::optional<std::string> read_interface_font_family(GtkSettings* settings) {
    gchar* name = nullptr;
    g_object_get(settings, "gtk-font-name", &name, nullptr);
    qel::GMemory<gchar> owned_name(name);
    if (!owned_name) return std::nullopt;
    qel_raster::FontDescription parsed(pango_font_description_from_string(name));
    std::optional<std::string> family;
    const char* parsed_family = pango_font_description_get_family(parsed.get());
    if (parsed_family != nullptr && *parsed_family != '\0') family = parsed_family;
    return family;
}

// The interface family as last read, kept until GTK reports that its font setting changed: a home
// screen frame draws hundreds of texts, and reading and parsing the setting for each of them cost
// more than the rest of their font description.
struct InterfaceFamilyCache {
    std::mutex mutex;
    qel::WeakRef watched;  // the settings whose change notification forgets `family`
    gulong handler = 0;
    bool known = false;
    std::optional<std::string> family;
};

// Never destroyed: a settings object may notify while the program ends.
InterfaceFamilyCache& interface_family_cache() {
    static auto* cache = new InterfaceFamilyCache;
    return *cache;
}

void forget_interface_font_family(GObject*, GParamSpec*, gpointer) {
    InterfaceFamilyCache& cache = interface_family_cache();
    std::lock_guard lock(cache.mutex);
    cache.known = false;
}

// The family of the desktop's interface font, none when the setting names no family or there are
// no settings; not asked before GTK is initialised.
qel_raster::DesktopFontFamily gtk_interface_font_family() {
    if (!gtk_is_initialized()) return {};
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return {.asked = true, .family = std::nullopt};
    InterfaceFamilyCache& cache = interface_family_cache();
    std::lock_guard lock(cache.mutex);
    // The default settings follow the default display; another display brings other settings.
    if (qel::ObjectRef watched = cache.watched.lock(); watched.get() != settings) {
        if (watched && cache.handler != 0) g_signal_handler_disconnect(watched.get(), cache.handler);
        cache.handler =
            g_signal_connect(settings, "notify::gtk-font-name", G_CALLBACK(forget_interface_font_family), nullptr);
        cache.watched.set(settings);
        cache.known = false;
    }
    if (!cache.known) {
        cache.family = read_interface_font_family(settings);
        cache.known = true;
    }
    return {.asked = true, .family = cache.family};
}

[[maybe_unused]] const bool installed = (qel_raster::set_desktop_font_family_reader(&gtk_interface_font_family), true);

}  // namespace

}  // namespace qel_toolkit_gtk
