#pragma once
// What a screen reader is told of the program's views, read back over the accessibility bus GTK
// exposes them on (AT-SPI), as any reader outside the program reads it: roles, names, descriptions
// and values as they arrive there, not as the program set them.
//
// GTK answers the bus on this thread's main loop, so the bus is read without blocking: the calls go
// out on a connection of the reading's own and their answers come in while the loop runs. A caller
// asks again until the reading is in (`read_views`).

#include "qel_core/tree/records.hpp"
#include "qel_spec/app.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel_toolkit_gtk::atspi {

// One view as the bus shows it.
struct Exposed {
    std::string role;  // the role's name as GTK gives it ("button", "widget")
    std::string name;
    std::string description;
    std::optional<double> value;  // the view's own value, where it offers one (a scale's)
    std::int32_t actions = 0;     // the actions of its Action interface (a button's press)
};

enum class Reading : std::uint8_t {
    // GTK exposes nothing on an accessibility bus here: accessibility is off, or there is no bus.
    Unavailable,
    // A reading is on its way: ask again once the main loop has run.
    Pending,
    // `views` holds what the bus shows of each view asked about.
    Done,
};

struct ViewReading {
    // Whether GTK shows the view to assistive technology at all: it and every view around it are
    // shown, with a role, and not hidden from assistive technology.
    bool presented = false;
    // What the bus shows of it; none for a presented view the bus does not hold.
    std::optional<Exposed> exposed;
};

struct Result {
    Reading state = Reading::Unavailable;
    std::vector<ViewReading> views;  // one per view asked about, in order, when done
};

// What the bus shows of `views`. A call with no reading in hand starts one and answers Pending; a
// later call answers Done once the reading is in, if the program's windows hold the same views in
// the same places as when it started and `records` (the caller's digest of what it gave the views)
// is the same, and otherwise starts another reading. A reading answers one caller, and only while
// it is fresh. Unavailable while GTK exposes the program on no bus.
Result read_views(std::span<GtkWidget* const> views, std::uint64_t records);

// The element role a GTK role name on the bus stands for; None for one no element role gives.
qel_spec::AccessibleRole element_role_named(std::string_view role);

// The facts an audit compares, from what the bus shows of `view`: the identifier is the view's
// name (the bus carries none), the label the name read out, the hint the description, and the value
// the view's own, if it has one.
qel_core::tree::AccessibleFacts facts_of(GtkWidget* view, const Exposed& exposed);

}  // namespace qel_toolkit_gtk::atspi
