#pragma once
// The GTK side of the settings piece: the renderers of the panel and slot kinds, the registry of
// their widgets on the UI thread, and the native About window.
//
// libadwaita 1.2 has no AdwPreferencesDialog or AdwSwitchRow: the dialog shell is the window's
// AdwPreferencesWindow, and a row with a control is an AdwActionRow whose suffix is the control's
// widget (a GtkSwitch, GtkSpinButton, ...) moved there from the slot element.

#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_core/tree/any_value.hpp"
#include "qel_piece_settings/model.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_piece_settings {
class SettingsState;
}

namespace qel_piece_settings::gtk {

qel_spec::RendererEntry panel_renderer_entry();
qel_spec::RendererEntry slot_renderer_entry();
qel_spec::RendererEntry row_renderer_entry();

// The renderer operations, reachable for tests that build the widgets without the element tree.
GtkWidget* panel_create(qel_toolkit_gtk::GtkToolkit& toolkit, const qel_core::AnyValue& props, std::uint64_t node);
void panel_update(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget, const qel_core::AnyValue& message);
std::optional<std::pair<double, double>> panel_measure(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget,
                                                       qel_spec::SizeProposal proposal);
void panel_unmount(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget);
GtkWidget* slot_create(qel_toolkit_gtk::GtkToolkit& toolkit, const qel_core::AnyValue& props, std::uint64_t node);
std::optional<std::pair<double, double>> slot_measure(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget,
                                                      qel_spec::SizeProposal proposal);
void slot_unmount(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget);
GtkWidget* row_create(qel_toolkit_gtk::GtkToolkit& toolkit, const qel_core::AnyValue& props, std::uint64_t node);
void row_update(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget, const qel_core::AnyValue& message);
std::optional<std::pair<double, double>> row_measure(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget,
                                                     qel_spec::SizeProposal proposal);
void row_unmount(qel_toolkit_gtk::GtkToolkit& toolkit, GtkWidget* widget);

// The visible windows among the top-level windows, in their order (not owned).
std::vector<GtkWindow*> visible_windows(GListModel* toplevels);

// Lookups into a panel's widgets (none when the panel or the id is unknown).
GtkWidget* panel_shell(GtkWidget* panel);
GtkWidget* panel_page(GtkWidget* panel, const std::string& name);
GtkWidget* panel_row_widget(GtkWidget* panel, std::uint64_t row_id);
GtkWidget* panel_caption(GtkWidget* panel, std::uint64_t row_id);
std::optional<std::string> visible_page_name(GtkWidget* panel);
// Gives pending slots their content: each slot widget waiting for its row moves into it.
void adopt_pending_slots(GtkWidget* panel);

// QelSettingsSlotHost, the widget that hosts a slot's content in a slot row, a page's slot group or
// a subpage: it asks for no width of its own, optionally takes its height from its child, gives its
// child the whole allocation (never less than the child's minimum) and hands every allocated width
// to its fill callback.
using SlotFillCallback = std::shared_ptr<const std::function<void(int)>>;
GType slot_host_get_type();
bool is_slot_host(GtkWidget* widget);
// With `follow_child_height` the host takes its child's height and expands horizontally.
GtkWidget* slot_host_new(bool follow_child_height);
void slot_host_set_fill_callback(GtkWidget* host, SlotFillCallback callback);

// The panel's callback on a host that holds a slot: each allocated width goes through
// `report_slot_fill`, which tells the panel node about a changed width with a fill event from an
// idle task, after the allocation in progress.
void set_slot_fill_callback(GtkWidget* host, std::uint64_t slot_id, std::uint64_t panel_node);
void report_slot_fill(std::uint64_t slot_id, std::uint64_t panel_node, int width);
std::optional<double> reported_slot_fill(std::uint64_t slot_id);

// Pushes a page whose content is the builder's piece onto the preferences window of the panel
// shown last, with a header bar and a back button; false in the embedded shell or without a panel
// in the tree. Closing the page ends everything the builder made.
bool push_subpage(const std::string& title, const PieceBuilder& builder);

// The native About window of the installed About content (nothing without one): name ("Quindle"
// when the About has none), version with its build, tagline, copyright, icon (QEL_ICON_NAME first),
// links (the one titled like the website label becomes the website), privacy link,
// acknowledgements and licences. Presented on the first active top-level window, else the first.
GtkWidget* build_about_window(const SettingsState& state);
void present_about_dialog(const SettingsState& state);
// The acknowledgement lines of a text: each line trimmed, empty ones left out.
std::vector<std::string> acknowledgement_lines(std::string_view text);

}  // namespace qel_piece_settings::gtk
