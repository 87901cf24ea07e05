// Each event the backend emits reaches the core with the core's wire number and payload shape.

#include "qel_toolkit_gtk/events.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace qel_toolkit_gtk {
namespace {

using qel_core::NativeEvent;
namespace event = qel_core::event;

struct Row {
    const char* name;
    NativeEvent event;
    std::uint16_t wire;
    std::function<bool(const NativeEvent&)> payload_ok;
};

template <class T>
std::function<bool(const NativeEvent&)> holds(T expected) {
    return [expected](const NativeEvent& e) { return e.as<T>() != nullptr && *e.as<T>() == expected; };
}
std::function<bool(const NativeEvent&)> empty() {
    return [](const NativeEvent& e) { return e.as<std::monostate>() != nullptr; };
}

TEST(NativeEvents, EveryBuilderCarriesTheCoresWireNumberAndPayload) {
    const Row rows[] = {
        {"click", native_event::click(), 0, empty()},
        {"text changed", native_event::text_changed("abc"), 1, holds(std::string("abc"))},
        {"submit", native_event::submit(), 2, empty()},
        {"toggle", native_event::toggle(true), 3, holds(true)},
        {"value changed", native_event::value_changed(0.25), 4, holds(0.25)},
        {"value committed", native_event::value_committed(0.5), 5, holds(0.5)},
        {"select", native_event::select(3), 6, holds(std::uint64_t{3})},
        {"item activate", native_event::item_activate(4), 7, holds(std::uint64_t{4})},
        {"focus", native_event::focus(false), 11, holds(false)},
        {"tap", native_event::tap(1, 2), 12, holds(event::Point{1, 2})},
        {"link", native_event::link_activate("https://x"), 13, holds(std::string("https://x"))},
        {"selection", native_event::text_selection(2, 5), 14, holds(event::Range{2, 5})},
        {"long press", native_event::long_press(3, 4), 15, holds(event::Point{3, 4})},
        {"double tap", native_event::double_tap(5, 6), 16, holds(event::Point{5, 6})},
        {"press", native_event::press(7, 8, true), 17, holds(event::Press{7, 8, true})},
        {"resize", native_event::resize(320, 200), 32, holds(event::Pair{320, 200})},
        {"window resize", native_event::window_resize(720, 733), 32, holds(event::Pair{720, 733})},
        {"back", native_event::back(false), 33, holds(false)},
        {"command", native_event::command(41), 44, holds(std::uint64_t{41})},
        {"lifecycle", native_event::lifecycle(qel_core::lifecycle::Phase::WillTerminate), 50, holds(std::uint8_t{7})},
        {"close request", native_event::close_request(), 51, empty()},
        {"window active", native_event::window_active(true), 52, holds(true)},
        {"window state", native_event::window_state(2), 53, holds(std::uint8_t{2})},
        {"dismissed", native_event::dismissed(), 60, empty()},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(qel_core::wire_number(row.event.kind), row.wire) << row.name;
        EXPECT_TRUE(row.payload_ok(row.event)) << row.name;
    }
}

TEST(NativeEvents, SelectionOffsetsBeyondTheCoresRangeSaturate) {
    NativeEvent far = native_event::text_selection(7, std::uint64_t{1} << 40);
    ASSERT_NE(far.as<event::Range>(), nullptr);
    EXPECT_EQ(far.as<event::Range>()->end, std::numeric_limits<std::uint32_t>::max());
}

}  // namespace
}  // namespace qel_toolkit_gtk
