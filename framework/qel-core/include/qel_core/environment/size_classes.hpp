#pragma once
// Per-window environment values: the size classes (a coarse width and height class of the window,
// which pieces read to switch between compact and wide arrangements) and the safe-area insets. They
// live in signals, so whatever reads them runs again when they change. The tree driver and the
// windows module write the classes when a window's size changes, the automation layer can force
// them, and the backend writes the safe areas.

#include "qel_core/tree/node_id.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>

namespace qel_core::ambient {

enum class WidthClass : std::uint8_t { Compact = 0, Medium = 1, Expanded = 2, Large = 3, ExtraLarge = 4 };

// Unknown: the window has not reported a size yet.
enum class HeightClass : std::uint8_t { Compact = 0, Medium = 1, Expanded = 2, Unknown = 255 };

struct SizeClasses {
    HeightClass height_class = HeightClass::Unknown;
    // Meaningless while the height class is unknown.
    WidthClass width_class = WidthClass::Compact;

    bool known() const { return height_class != HeightClass::Unknown; }
    friend bool operator==(const SizeClasses&, const SizeClasses&) = default;
};

// Only the top inset is ever set; the others stay 0.
struct SafeAreaInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    friend bool operator==(const SafeAreaInsets&, const SafeAreaInsets&) = default;
};

// One window's signals, created together under the root owner (they outlive the window's content).
struct WindowAmbient {
    // What readers see.
    qel_reactive::Signal<SizeClasses> effective;
    // What the window's size calls for.
    qel_reactive::Signal<SizeClasses> requested;
    // Set while the automation layer forces the effective classes.
    qel_reactive::Signal<bool> override;
    qel_reactive::Signal<SafeAreaInsets> safe_area;
};

// The window's record, created on first use.
WindowAmbient window_ambient(NodeId window);
WindowAmbient new_window_ambient();
void forget_window_ambient(NodeId window);

// Inclusive lower bounds: width 600 medium, 840 expanded, 1200 large, 1600 extra-large; height 480
// medium, 900 expanded. A NaN extent gives class 0.
SizeClasses classify_window_size(NodeId window, double width, double height);

// Records the classes the window's size calls for and, unless they are forced, makes them
// effective and asks for a layout pass. False when nothing changed.
bool set_size_classes(NodeId window, SizeClasses classes);
// The automation layer's override of the main window's classes.
void force_size_classes(SizeClasses classes);
void clear_size_class_override();

// The effective classes, with and without subscribing.
SizeClasses size_classes(NodeId window);
SizeClasses size_classes_untracked(NodeId window);
// The classes of the window whose content is being built, else of the main window, subscribing;
// unknown without a tree.
SizeClasses current_size_classes();

// The backend's safe area, kept for the first window record created after it.
void set_safe_area(SafeAreaInsets insets);
// The initial safe area of a new record: the backend's pending value once, else the top inset
// from `QEL_SAFE_AREA_TOP`, else zeros.
SafeAreaInsets safe_area();
void set_window_safe_area(NodeId window, SafeAreaInsets insets);

}  // namespace qel_core::ambient
