#pragma once
// The one road from native activity to the core: every handler, source and tick callback of the
// backend builds a `qel_core::NativeEvent` and hands it to `emit_event` with the element's node id
// (or `qel_core::kAppTarget` for the app as a whole). The core installs its sink once, before its
// tree is built; events before that are dropped without a trace.

#include "qel_core/environment/lifecycle.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qel_toolkit_gtk {

using EventSink = std::function<void(std::uint64_t target, qel_core::NativeEvent event)>;
using SharedEventSink = std::shared_ptr<const EventSink>;

// Installs the core's sink (the activate hook calls it before building the tree).
void set_event_sink(EventSink sink);
// Stores `sink` in the calling thread's slot and drops the one it replaces.
void replace_event_sink(SharedEventSink sink);
// Delivers one event synchronously, outside any borrow of the slot, so the sink may emit further
// events or replace itself. Dropped when no sink is installed. UI thread only.
void emit_event(std::uint64_t target, qel_core::NativeEvent event);

// Raised while the backend changes a widget from the element's props; the widget's handlers read
// it first and emit nothing, so an element never hears about its own props.
class UpdatingFlag {
public:
    UpdatingFlag() : raised_(std::make_shared<bool>(false)) {}
    bool raised() const { return *raised_; }
    // Runs `change` with the flag raised (restoring the earlier value, so nesting is harmless).
    template <class F>
    void while_raised(F&& change) const {
        struct Restore {
            bool& flag;
            bool before;
            ~Restore() { flag = before; }
        } restore{*raised_, *raised_};
        *raised_ = true;
        std::forward<F>(change)();
    }

private:
    std::shared_ptr<bool> raised_;
};

// The events the backend emits, by the name each carries on the backend side. The wire number is
// the core's; where the core folds two backend events into one kind (a window's content size is
// reported like any view size) the builder says so.
namespace native_event {

qel_core::NativeEvent click();
qel_core::NativeEvent text_changed(std::string text);
qel_core::NativeEvent submit();
qel_core::NativeEvent toggle(bool on);
qel_core::NativeEvent value_changed(double value);
qel_core::NativeEvent value_committed(double value);
qel_core::NativeEvent select(std::uint64_t index);
qel_core::NativeEvent item_activate(std::uint64_t position);
qel_core::NativeEvent focus(bool focused);
qel_core::NativeEvent tap(double x, double y);
qel_core::NativeEvent link_activate(std::string uri);
// UTF-8 byte offsets, start first; offsets beyond the 32-bit range saturate.
qel_core::NativeEvent text_selection(std::uint64_t start, std::uint64_t end);
qel_core::NativeEvent long_press(double x, double y);
qel_core::NativeEvent double_tap(double x, double y);
qel_core::NativeEvent press(double x, double y, bool down);
qel_core::NativeEvent resize(double width, double height);
// A window's content size: the same kind and payload as `resize`, addressed to the window.
qel_core::NativeEvent window_resize(double width, double height);
qel_core::NativeEvent back(bool popped);
qel_core::NativeEvent command(std::uint64_t command_id);
// The phase travels as its byte.
qel_core::NativeEvent lifecycle(qel_core::lifecycle::Phase phase);
qel_core::NativeEvent close_request();
qel_core::NativeEvent window_active(bool active);
qel_core::NativeEvent window_state(std::uint8_t state);
qel_core::NativeEvent dismissed();
qel_core::NativeEvent popover_closed();
// The answers of an off-screen render and of a PDF export, keyed by their request (app level).
qel_core::NativeEvent draw_list_rendered(std::uint64_t request_id, qel_core::image::DecodeAnswer answer);
qel_core::NativeEvent pdf_exported(std::uint64_t request_id, qel_core::image::BytesAnswer answer);
// A decode answered under the id the image is kept by; an encode under its request (app level).
qel_core::NativeEvent image_decoded(std::uint64_t image_id, qel_core::image::DecodeAnswer answer);
qel_core::NativeEvent image_encoded(std::uint64_t request_id, qel_core::image::BytesAnswer answer);

}  // namespace native_event

// Emits lifecycle WillTerminate for the app (the "shutdown" handler).
void emit_shutdown();
// Emits a command for the app.
void emit_event_44(std::uint64_t command_id);

}  // namespace qel_toolkit_gtk
