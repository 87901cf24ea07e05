#pragma once
// The GTK side of the settings piece: the renderers of the panel and slot kinds, the registry of
// their widgets on the UI thread, and the native About window.
//
// libadwaita 1.2 has no AdwPreferencesDialog or AdwSwitchRow: the dialog shell is the window's
// AdwPreferencesWindow, and a row with a control is an AdwActionRow whose suffix is the control's
// widget (a GtkSwitch, GtkSpinButton, ...) moved there from the slot element.

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>

#include "qel_core/tree/any_value.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

namespace qel_piece_settings::gtk {

qel_spec::RendererEntry panel_renderer_entry();
qel_spec::RendererEntry slot_renderer_entry();
qel_spec::RendererEntry row_renderer_entry();

// The renderer operations, reachable for tests that build the widgets without the element tree.
GtkWidget* panel_create(qel_toolkit_gtk::GtkToolkit& toolkit, const qel_core::AnyValue& props, std::uint64_t node);
void panel_update(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget, const qel_core::AnyValue& message);
void panel_unmount(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget);
GtkWidget* slot_create(qel_toolkit_gtk::GtkToolkit& toolkit, const qel_core::AnyValue& props, std::uint64_t node);
void slot_unmount(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget);
GtkWidget* row_create(qel_toolkit_gtk::GtkToolkit& toolkit, const qel_core::AnyValue& props, std::uint64_t node);
void row_update(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget, const qel_core::AnyValue& message);
std::optional<std::pair<double, double>> row_measure(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget,
                                                     qel_spec::SizeProposal proposal);
void row_unmount(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget);

// Lookups into a panel's widgets (none when the panel or the id is unknown).
GtkWidget* panel_shell(GtkWidget* panel);
GtkWidget* panel_page(GtkWidget* panel, const std::string& name);
GtkWidget* panel_row_widget(GtkWidget* panel, std::uint64_t row_id);
GtkWidget* panel_caption(GtkWidget* panel, std::uint64_t row_id);
std::optional<std::string> visible_page_name(GtkWidget* panel);
// Gives pending slots their content: each slot widget waiting for its row moves into it.
void adopt_pending_slots(GtkWidget* panel);

// The widget that hosts a slot's content in a slot row or at the end of a page. It reports each
// width it is given to the panel as a fill event, through the guard that stops a scrollbar from
// making the width go back and forth.
GtkWidget* slot_host_new(std::uint64_t slot_id, std::uint64_t panel_node);

}  // namespace qel_piece_settings::gtk
