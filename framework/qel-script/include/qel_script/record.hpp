#pragma once
// The action log and the recorder. Both watch the events the element tree dispatches and the
// route changes, on the UI thread, and turn each into a step: tap, input, set_value, activate,
// select, toggle or navigate. The action log prints each as one line on standard error; the
// recorder keeps them, with the acted-on element's label, and after every change rewrites its file
// with the whole recording as a script document (labels as end-of-line comments).
//
// What is typed into a secure field is never written: its steps carry a fixed mask instead. The
// file is created readable by its owner only.

#include "qel_core/input/native_event.hpp"
#include "qel_script_protocol/step.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel_script::record {

// What an input step carries in place of text typed into a secure field.
inline constexpr std::string_view kSecureTextMask = "••••••••";

struct Recording {
    std::vector<qel_script_protocol::Step> steps;
    std::vector<std::optional<std::string>> labels;  // one per step
    // The last step is a tap, select or toggle taken from an event, and nothing was recorded since.
    bool pending = false;
    std::uint64_t pending_mark = 0;
    std::optional<std::filesystem::path> path;
    // The element of the last press-down event, so the tap that follows it is not recorded twice.
    std::optional<std::string> last_press;
};

// Starts recording to `path` (the file is written at once); keeps what was recorded before.
void start_recording(std::filesystem::path path);
// Switches the action log on.
void set_log_actions(bool on);
// Installs the event and route observers on this (the UI) thread; installing twice changes nothing.
void install_observers();

// The observers.
void on_event(std::uint64_t target, const qel_core::NativeEvent& event);
void on_route(const std::string& route, const std::optional<std::string>& label);

// The step an event stands for on an element, or none for events that are not recorded. A secure
// field's text is masked.
std::optional<qel_script_protocol::Step> step_for_event(const std::string& id, const qel_core::NativeEvent& event,
                                                        bool secure);
// "qel record ▸ tap home_tile  \"Home\"" (recording) or "qelscript ▸ ..." (action log).
std::string action_line(const qel_script_protocol::Step& step, const std::optional<std::string>& label, bool recording);
// Appends or merges: consecutive navigations, and selections or inputs on one element, keep only
// the last.
void push_step(Recording& recording, qel_script_protocol::Step step, std::optional<std::string> label);
// The file content: the document of the steps, each entry's first "id:" or "route:" line followed
// by its label as a comment.
std::string render_recording(const std::vector<qel_script_protocol::Step>& steps,
                             const std::vector<std::optional<std::string>>& labels);
// Rewrites the file (created 0600); failures are ignored and the next change tries again.
void write_recording(const Recording& recording);

// A copy of this thread's recording (tests and diagnostics).
Recording current_recording();

}  // namespace qel_script::record
