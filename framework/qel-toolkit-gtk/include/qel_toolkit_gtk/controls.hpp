#pragma once
// The value and text controls the pieces use through the renderer registry: search field, combo
// box, stepper, date picker, time picker and colour picker. Each reports the user's changes to its
// element and takes later values from updates without reporting them back.

#include "qel_core/input/native_event.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel_toolkit_gtk::controls {

struct ComboProps {
    std::vector<std::string> options;
    std::string text;
    std::string placeholder;
};
// A combo box update: new options, or new text.
struct ComboOptions {
    std::vector<std::string> options;
};

struct StepperProps {
    double value = 0;
    double minimum = 0;
    double maximum = 100;
    double step = 1;
    std::uint32_t digits = 0;
};

// How a date picker shows: a button that opens the calendar in a popover (the compact and field
// styles alike), or the calendar itself.
enum class DateStyle : std::uint8_t { Compact = 0, Field = 1, Calendar = 2 };

// A calendar date (month 1 to 12).
struct DateProps {
    std::int32_t year = 1970;
    std::uint8_t month = 1;
    std::uint8_t day = 1;
    DateStyle style = DateStyle::Compact;
};

struct TimeProps {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    bool seconds_shown = false;
};

struct ColorProps {
    std::string title;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool with_alpha = false;
    static constexpr auto kLeadingText = &ColorProps::title;
};
// A colour picker update.
struct ColorValue {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
};

// A named control event: the control's name ("stepper:value", ...) and the value's text.
qel_core::NativeEvent named_event(std::string_view name, std::string value, double number = 0);

qel_spec::RendererEntry searchfield_renderer();
qel_spec::RendererEntry combobox_renderer();
qel_spec::RendererEntry stepper_renderer();
qel_spec::RendererEntry date_renderer();
qel_spec::RendererEntry time_renderer();
qel_spec::RendererEntry colorpicker_renderer();

}  // namespace qel_toolkit_gtk::controls
