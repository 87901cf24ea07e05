#pragma once
// The clocks the games show, written the same way wherever they are: whole seconds as minutes, a
// colon and two digits of seconds ("12:30"), with the hours in front from one hour on where a game's
// clock counts that long ("1:02:09"). The digits are always 0-9, in every language: each screen that
// shows a clock writes its other numbers in those digits too.

#include <cstdint>
#include <string>

namespace gamekit {

struct ClockForm {
    // From 3600 s on, hours, a colon and two digits of minutes ("1:00:00"); without them the minutes
    // go on counting ("60:00", "75:00").
    bool hours = false;
    // Below an hour, the minutes as two digits ("07:05") rather than as they are ("7:05").
    bool two_digit_minutes = false;
};

std::string clock_text(std::uint64_t seconds, ClockForm form = {});

// The whole seconds of a time in seconds, rounded down: a negative or NaN time is 0, one beyond the
// unsigned 64-bit range the largest count.
std::uint64_t whole_seconds(double seconds);

}  // namespace gamekit
