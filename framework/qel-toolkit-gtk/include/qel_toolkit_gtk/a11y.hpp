#pragma once
// Keyboard focus and accessibility of native views, and what the backend reports about a view, the
// monitors and its own capabilities.
//
// A view made focusable is equipped once (focus reports, an input method, press-to-focus and the
// focus ring); canvases bring their own focus handling from construction. Accessible roles can
// only be set before the widget is realised in a window, so a later role change is ignored.

#include "qel_core/tree/records.hpp"
#include "qel_spec/app.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel_toolkit_gtk {

// The accessibility of an element as the backend applies it.
struct AccessibilityProps {
    std::optional<std::string> element_id;
    std::optional<std::string> label;
    std::optional<std::string> description;
    std::optional<std::string> value_text;
    // None keeps the widget's role; see `accessible_role_for`.
    qel_spec::AccessibleRole role = qel_spec::AccessibleRole::None;
    std::uint8_t heading_level = 0;
    std::optional<bool> selected;  // none: not given
    bool hidden = false;
};
// The element's record: the hint is the description, and the first flag is the hidden flag.
AccessibilityProps accessibility_props_of(const qel_spec::Accessibility& record);

// The GTK role of an element role; none for None (the widget keeps its own). A role this backend
// does not know gives the generic role.
std::optional<GtkAccessibleRole> accessible_role_for(qel_spec::AccessibleRole role);

// Makes `view` focusable (or not) for element `node`.
void set_focusable(GtkWidget* view, std::uint64_t node, bool focusable);
// Gives the view keyboard focus (at once, or as soon as it is mapped), or takes the focus from its
// window when the view or one of its children holds it.
void focus_view(GtkWidget* view, bool focus);
// While on, the keyboard focus stays among the view's controls: Tab and Shift+Tab go round them,
// and an Escape that none of them takes reaches element `node`'s handlers as a key event.
void set_modal_focus(GtkWidget* view, std::uint64_t node, bool on);
// Sets the widget name to the element id and gives GTK's accessible the label, description (the
// hint), role and states. A value is read in the name, after the label (`qel_spec::accessible_name`),
// unless the view shows assistive technology a value of its own (a scale's), which GTK reads there.
// The texts go without the direction isolation marks drawn text carries (U+2068, U+2069). A view
// drawn by the framework that takes the button role offers the action "click" (`set_click_action`).
void apply_accessibility(GtkWidget* view, const AccessibilityProps& props);
// What the view exposes to assistive technology, read back from GTK's own accessible: its name as
// the identifier, its role (a GTK role that no element role gives reads as None), the heading
// level, the label and description properties when they are set, and the widget's own value where
// it shows one. Where GTK exposes the view on an accessibility bus, `atspi::read_views` reads what
// arrives there.
qel_core::tree::AccessibleFacts exposed_accessibility(GtkWidget* view);
// Whether GTK keeps what the view exposes, so that it can be read back: not when accessibility is
// switched off for the process (GTK_A11Y=none), where GTK keeps no accessible state at all.
bool accessibility_readable(GtkWidget* view);
// GTK names a label or a button by the text it shows, and describes a view by its tooltip; where
// that text carries direction isolation marks, the view is named (described) by the text without
// them. Called whenever such a text is set.
void name_plainly(GtkWidget* view);
// Names the parts of a window the toolkit built without an accessible name (a library's own search
// button and entry): a button by its tooltip, an entry by its placeholder or else by that button.
void name_unnamed_parts(GtkWidget* window);
// Asks the screen reader to speak `text` (priority 0 medium, 1 high). Nothing where the toolkit
// offers no announcements or the view has no AT-SPI context.
void announce(GtkWidget* view, const std::string& text, std::uint8_t priority);
// Whether this toolkit offers announcements at all.
bool announcements_available();

// How a view looks to the automation layer.
struct ViewReport {
    bool enabled = true;
    // Drawn, hidden, or shown as far as its own ancestry decides in a window that is not mapped
    // (detached).
    qel_core::tree::Visibility visibility = qel_core::tree::Visibility::Hidden;
    std::optional<qel_core::tree::Rect> bounds;
    std::optional<std::string> text;
    std::optional<bool> checked;
    std::optional<double> value;
};
ViewReport view_visibility(GtkWidget* view);
// The view's frame in its window's content space with its opacity; none unless it is mapped inside
// a fixed container.
std::optional<qel_core::tree::ViewBounds> view_bounds(GtkWidget* view);

// Whether the view shows on its window now, with the place of the pointer over that window and
// the widget a press there would hit (borrowed, null when the pointer is elsewhere). The caller
// decides whether that widget stands for the element it asks about.
struct ViewPresence {
    bool shown = false;
    bool inside = false;
    bool placed = false;
    std::optional<qel_core::tree::Point> pointer;
    GtkWidget* under_pointer = nullptr;
};
ViewPresence view_presence(GtkWidget* view);
// Whether `above`, shown whole over the container it sits in, hides all of `view`: it is stacked
// above what holds `view` there and its frame holds the view's.
bool hides_whole(GtkWidget* above, GtkWidget* view);

// The default display's monitors (model, else maker, as the name); empty without a display.
std::vector<qel_core::tree::Monitor> monitors();

// Capability answers: 0 supported, 1 partly, 2 not supported.
std::uint8_t support(std::uint8_t code);
// Whether the desktop shows status items; asked by `support` for its status-item code. Until one
// is installed, status items count as unsupported.
void set_status_host_probe(std::function<bool()> probe);
// The default display exists, is composited and has an RGBA visual.
bool transparency_available();

}  // namespace qel_toolkit_gtk
