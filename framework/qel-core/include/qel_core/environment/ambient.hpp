#pragma once
// Reactive environment values: the theme and dark appearance, reduced motion, the text scale, the
// screen's scale factor and the layout direction. Each is created on first read under a root owner of its own, so it belongs
// to no component. The system side comes from the installed tree; the backend pushes changes back
// through the refresh operations.

#include "qel_reactive/signal.hpp"
#include "qel_core/tree/values.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace qel_core {

struct AmbientState {
    std::optional<qel_reactive::Signal<Theme>> theme_signal;
    std::optional<qel_reactive::Signal<bool>> dark_signal;
    std::optional<qel_reactive::Signal<bool>> reduce_motion_signal;
    std::optional<qel_reactive::Trigger> text_scale_trigger;
    bool system_reduce_motion = false;
    std::optional<qel_reactive::Signal<double>> display_scale_signal;
    double system_display_scale = 1;
    // Whether the layout runs right to left; none until decided.
    std::optional<bool> layout_rtl;
    // Guards lazy creation against re-entrance.
    bool creating = false;
};

// Tracked reads.
Theme theme();
bool is_dark();
bool reduce_motion();
double text_scale(const TextStyle& style);
// The screen's scale factor (device pixels per layout unit) the backend last reported; 1 until it
// does.
double display_scale();

// Untracked: the override or the last system answer.
bool reduce_motion_now();
// True when `QEL_TEST_FAST` or `QEL_REDUCE_MOTION` is exactly "1"; read once per process.
bool motion_override();

void apply_color_scheme(ColorScheme scheme);
void refresh_appearance();
void refresh_reduce_motion();
void text_scale_changed();
// The backend's report of the scale factor of the screen the main window is on; a value below 1 or
// not finite counts as 1.
void set_display_scale(double scale);

bool layout_is_rtl();
void set_layout_rtl(bool rtl);
// Lays every element out again in the direction now in force (no tree installed: nothing).
void layout_direction_changed();
bool locale_is_rtl(std::string_view locale);

// Theme built from the tree's 16 role colours and dark answer; none without a free tree.
std::optional<Theme> system_theme();

}  // namespace qel_core
