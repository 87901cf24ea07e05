#include "qel_toolkit_gtk/events.hpp"

#include <limits>
#include <utility>

#include "qel_toolkit_gtk/state.hpp"

namespace qel_toolkit_gtk {

void set_event_sink(EventSink sink) { replace_event_sink(std::make_shared<const EventSink>(std::move(sink))); }

void replace_event_sink(SharedEventSink sink) {
    SharedEventSink previous;
    {
        auto slot = toolkit_state().event_sink.borrow_mut();
        previous = std::exchange(*slot, std::move(sink));
    }
    // The old sink goes outside the borrow: whatever it owns may reach the backend when released.
}

void emit_event(std::uint64_t target, qel_core::NativeEvent event) {
    SharedEventSink sink = *toolkit_state().event_sink.borrow();
    if (!sink || !*sink) return;
    (*sink)(target, std::move(event));
}

void emit_shutdown() {
    emit_event(qel_core::kAppTarget, native_event::lifecycle(qel_core::lifecycle::Phase::WillTerminate));
}

void emit_event_44(std::uint64_t command_id) { emit_event(qel_core::kAppTarget, native_event::command(command_id)); }

namespace native_event {

using qel_core::EventKind;
using qel_core::NativeEvent;
namespace event = qel_core::event;

namespace {
std::uint32_t saturate_u32(std::uint64_t value) {
    return value > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                             : static_cast<std::uint32_t>(value);
}
}  // namespace

NativeEvent click() { return NativeEvent::simple(EventKind::ButtonPressed); }
NativeEvent text_changed(std::string text) { return {EventKind::TextChanged, std::move(text)}; }
NativeEvent submit() { return NativeEvent::simple(EventKind::TextCommitted); }
NativeEvent toggle(bool on) { return {EventKind::SwitchFlipped, on}; }
NativeEvent value_changed(double value) { return {EventKind::ValueChanged, value}; }
NativeEvent value_committed(double value) { return {EventKind::ValueReported, value}; }
NativeEvent select(std::uint64_t index) { return {EventKind::SelectionChanged, index}; }
NativeEvent item_activate(std::uint64_t position) { return {EventKind::IndexChosen, position}; }
NativeEvent focus(bool focused) { return NativeEvent::focus(focused); }
NativeEvent tap(double x, double y) { return NativeEvent::tap(x, y); }
NativeEvent link_activate(std::string uri) { return {EventKind::LinkActivated, std::move(uri)}; }
NativeEvent text_selection(std::uint64_t start, std::uint64_t end) {
    return {EventKind::LabelSelection, event::Range{saturate_u32(start), saturate_u32(end)}};
}
NativeEvent long_press(double x, double y) { return {EventKind::LongPress, event::Point{x, y}}; }
NativeEvent double_tap(double x, double y) { return {EventKind::DoubleTap, event::Point{x, y}}; }
NativeEvent press(double x, double y, bool down) { return NativeEvent::press(x, y, down); }
NativeEvent resize(double width, double height) { return {EventKind::SizeChanged, event::Pair{width, height}}; }
NativeEvent window_resize(double width, double height) { return resize(width, height); }
NativeEvent back(bool popped) { return {EventKind::BackRequested, popped}; }
NativeEvent command(std::uint64_t command_id) { return {EventKind::MenuAction, command_id}; }
NativeEvent lifecycle(qel_core::lifecycle::Phase phase) {
    return {EventKind::Lifecycle, static_cast<std::uint8_t>(phase)};
}
NativeEvent close_request() { return NativeEvent::simple(EventKind::WindowCloseRequest); }
NativeEvent window_active(bool active) { return {EventKind::WindowActive, active}; }
NativeEvent window_state(std::uint8_t state) { return {EventKind::WindowState, state}; }
NativeEvent dismissed() { return NativeEvent::simple(EventKind::CoverDismissed); }
NativeEvent popover_closed() { return NativeEvent::simple(EventKind::PopoverClosed); }
NativeEvent draw_list_rendered(std::uint64_t request_id, qel_core::image::DecodeAnswer answer) {
    return {EventKind::DrawListRendered, event::Keyed{request_id, qel_core::AnyValue(std::move(answer))}};
}
NativeEvent pdf_exported(std::uint64_t request_id, qel_core::image::BytesAnswer answer) {
    return {EventKind::PdfExported, event::Keyed{request_id, qel_core::AnyValue(std::move(answer))}};
}
NativeEvent image_decoded(std::uint64_t image_id, qel_core::image::DecodeAnswer answer) {
    return {EventKind::ImageDecoded, event::Keyed{image_id, qel_core::AnyValue(std::move(answer))}};
}
NativeEvent image_encoded(std::uint64_t request_id, qel_core::image::BytesAnswer answer) {
    return {EventKind::ImageEncoded, event::Keyed{request_id, qel_core::AnyValue(std::move(answer))}};
}

}  // namespace native_event

}  // namespace qel_toolkit_gtk
