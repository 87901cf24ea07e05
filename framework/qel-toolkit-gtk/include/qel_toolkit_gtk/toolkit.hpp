#pragma once
// The backend value and the renderer registry.
//
// `GtkToolkit` is built once before the application starts (`build_renderer_registry`), moved into
// `run`, and from the first activation on owned by the core's tree, which passes it to every backend
// operation. Packages outside the backend contribute native views for element kinds the backend
// does not build itself: each adds one entry function to the link-time table RENDERERS.

#include "qel_core/tree/any_value.hpp"
#include "qel_core/tree/link_table.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_core/tree/records.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qel_toolkit_gtk {
struct GtkToolkit;
}

namespace qel_spec {

// A width and a height, each optional: what a measurement is asked for.
struct SizeProposal {
    std::optional<double> width;
    std::optional<double> height;
};

// One contributed renderer. `create` checks the props' type and stops the program with
// "qel renderer: props are not " and its props type's name when they are another type.
struct RendererEntry {
    std::string_view kind;
    GtkWidget* (*create)(qel_toolkit_gtk::GtkToolkit& toolkit, const qel_core::AnyValue& props,
                         std::uint64_t node) = nullptr;
    void (*update)(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget, const qel_core::AnyValue& props) = nullptr;
    std::optional<std::pair<double, double>> (*measure)(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget,
                                                        SizeProposal proposal) = nullptr;
    void (*unmount)(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget) = nullptr;
};

// The link-time table: one entry function per contribution.
using RendererEntryFn = RendererEntry (*)();
struct Renderers {
    using Record = RendererEntryFn;
};

}  // namespace qel_spec

// Adds a renderer entry function to RENDERERS; the contributing library must be linked whole.
#define QEL_RENDERER(package, entry_fn) QEL_LINK_RECORD(::qel_spec::Renderers, package, &entry_fn)

namespace qel_toolkit_gtk {

// A secondary window and its root view.
struct SecondaryWindow {
    ObjectRef window;
    ObjectRef root_view;
};

struct GtkToolkit {
    std::vector<SecondaryWindow> windows;
    std::unordered_map<std::string, qel_spec::RendererEntry> renderers;
    ObjectRef main_root_view;
    ObjectRef application;
    ObjectRef extra_object;
    // Set when the window menu bar is installed; every later window gets it as "qelmenu".
    ObjectRef menu_action_group;

    // The entry registered for exactly this kind, or null.
    const qel_spec::RendererEntry* renderer_for(std::string_view kind) const;
    // The tree's element creation on this backend: the element's widget from the view builder,
    // held by the returned view (its one strong reference, released when the view goes).
    qel_core::tree::NativeView create_view(std::string_view kind, const qel_core::AnyValue& props,
                                           qel_core::NodeId node);
};

// Makes the app's assets readable from `QEL_GRESOURCE` when it names a bundle, then collects the
// RENDERERS table in its fixed order into a new backend value.
GtkToolkit build_renderer_registry();
// The same over a given list of entry functions, in that order; a later entry for a kind replaces
// the earlier one after a warning.
GtkToolkit build_renderer_registry_from(std::span<const qel_spec::RendererEntryFn> entries);
// Runs the unmount step of the kind's entry, if it has one.
void unmount_custom_view(GtkToolkit& toolkit, std::string_view kind, GtkWidget* widget);

// The asset provider over the registered GResource bundles: "/qel/assets/" + the relative path.
std::optional<std::vector<std::uint8_t>> gresource_asset(std::string_view path);

}  // namespace qel_toolkit_gtk
