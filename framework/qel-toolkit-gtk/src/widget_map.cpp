#include "qel_toolkit_gtk/widget_map.hpp"

#include <glib-object.h>

#include <algorithm>
#include <vector>

#include "qel_toolkit_gtk/ffi_guard.hpp"

namespace qel_toolkit_gtk {

namespace {

// The maps that hold an entry for one widget. It is the widget's qdata, so GObject frees it (and
// tells the maps) when it finalises the widget, after which the address may be reused.
struct FinalisationWatch {
    std::uint64_t key = 0;
    std::vector<std::weak_ptr<FinalisationListener>> listeners;
};

GQuark finalisation_watch_quark() {
    static const GQuark quark = g_quark_from_static_string("qel-toolkit-gtk-finalisation-watch");
    return quark;
}

void finalisation_watch_notify(gpointer data) {
    std::unique_ptr<FinalisationWatch> watch(static_cast<FinalisationWatch*>(data));
    for (const std::weak_ptr<FinalisationListener>& weak : watch->listeners) {
        // Called from GObject's finalisation: nothing may be thrown through it, and one map's
        // failure does not keep the others from forgetting.
        ffi_guard([&] {
            if (std::shared_ptr<FinalisationListener> listener = weak.lock()) listener->widget_finalised(watch->key);
        });
    }
}

}  // namespace

void watch_finalisation(const void* widget, const std::shared_ptr<FinalisationListener>& listener) {
    auto* object = static_cast<GObject*>(const_cast<void*>(widget));
    const GQuark quark = finalisation_watch_quark();
    auto* watch = static_cast<FinalisationWatch*>(g_object_get_qdata(object, quark));
    if (watch == nullptr) {
        watch = new FinalisationWatch{widget_key(widget), {}};
        g_object_set_qdata_full(object, quark, watch, &finalisation_watch_notify);
    }
    std::erase_if(watch->listeners, [](const std::weak_ptr<FinalisationListener>& weak) { return weak.expired(); });
    const bool watched =
        std::any_of(watch->listeners.begin(), watch->listeners.end(),
                    [&](const std::weak_ptr<FinalisationListener>& weak) { return weak.lock() == listener; });
    if (!watched) watch->listeners.push_back(listener);
}

}  // namespace qel_toolkit_gtk
