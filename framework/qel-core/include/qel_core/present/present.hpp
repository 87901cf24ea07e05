#pragma once
// Modal questions: alerts, text prompts and the open, folder and save choosers. A local task
// builds a `PresentationSpec`, turns it into a `PresentationState` with `begin` and awaits it; the
// answer is a `Response`. Every presentation waiting for its answer is kept in a pending map,
// shown natively or, in scripted mode (`QEL_TEST_DIALOGS=scripted`), left for an automation driver
// to answer with `respond`.
//
//   PresentationSpec spec{Alert{"Start a new game?", buttons}};
//   Response answer = co_await begin(std::move(spec));
//
// A task cancelled while its presentation waits releases the pending entry and closes the dialog.

#include "qel_core/tasks/future.hpp"
#include "qel/borrow_cell.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qel_core::present {

enum class ButtonRole : std::uint8_t { Primary = 0, Cancel = 1, Destructive = 2 };

struct Button {
    std::string label;
    ButtonRole role = ButtonRole::Primary;
    friend bool operator==(const Button&, const Button&) = default;
};

// Offered as the globs "*." + extension.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct Alert {
    std::string title;
    std::vector<Button> buttons;
    std::optional<std::string> message;
    friend bool operator==(const Alert&, const Alert&) = default;
};

struct Prompt {
    std::string title;
    std::string placeholder;
    std::string initial_text;
    std::string ok_label;
    std::string cancel_label;
    std::optional<std::string> message;
    friend bool operator==(const Prompt&, const Prompt&) = default;
};

struct OpenFiles {
    std::string title;
    std::vector<FileFilter> filters;
    bool allow_multiple = false;
    friend bool operator==(const OpenFiles&, const OpenFiles&) = default;
};

struct ChooseFolder {
    std::string title;
    friend bool operator==(const ChooseFolder&, const ChooseFolder&) = default;
};

struct SaveFile {
    std::string title;
    std::string initial_name;
    // Given meaning by the code that builds the chooser; carried unchanged.
    std::string extra_text;
    std::vector<FileFilter> filters;
    friend bool operator==(const SaveFile&, const SaveFile&) = default;
};

enum class PresentationKind : std::uint8_t { Alert = 0, Prompt = 1, OpenFiles = 2, ChooseFolder = 3, SaveFile = 4 };

// What the native tree's `present_alert` receives (boxed in an `AnyValue`).
struct PresentationSpec {
    std::variant<Alert, Prompt, OpenFiles, ChooseFolder, SaveFile> form;

    PresentationKind kind() const;
    const std::string& title() const;
    friend bool operator==(const PresentationSpec&, const PresentationSpec&) = default;
};

enum class ResponseTag : std::uint64_t { Button = 0, Text = 1, Paths = 2, Dismissed = 3 };

// An answer. The backend sends it boxed in an `AnyValue`, keyed by the presentation id (event 38).
struct Response {
    ResponseTag tag = ResponseTag::Dismissed;
    std::variant<std::monostate, std::uint64_t, std::string, std::vector<std::string>> payload;

    static Response button(std::uint64_t index) { return {ResponseTag::Button, index}; }
    static Response text(std::string entered) { return {ResponseTag::Text, std::move(entered)}; }
    static Response paths(std::vector<std::string> chosen) { return {ResponseTag::Paths, std::move(chosen)}; }
    static Response dismissed() { return {}; }

    // The chosen button's index, when this is a button answer.
    std::optional<std::uint64_t> chosen_button() const;
    const std::string* entered_text() const;
    const std::vector<std::string>* chosen_paths() const;
    friend bool operator==(const Response&, const Response&) = default;
};

enum class DialogMode : std::uint8_t { Native = 0, Scripted = 1, Undecided = 2 };

// Shared by an awaiting presentation and its pending entry.
struct ResponseSlot {
    qel::BorrowCell<std::optional<Response>> response{"qel: presentation response already borrowed"};
    qel::BorrowCell<std::optional<TaskWaker>> waker{"qel: presentation waker already borrowed"};
};

// What a task awaits for one presentation. Nothing is shown until its first poll.
class PresentationState {
public:
    PresentationState(PresentationSpec spec, std::uint64_t id);
    PresentationState(PresentationState&& other) noexcept;
    PresentationState& operator=(PresentationState&&) = delete;
    PresentationState(const PresentationState&) = delete;
    PresentationState& operator=(const PresentationState&) = delete;
    // Dropped while waiting for its answer: the pending entry goes and a native dialog is closed.
    ~PresentationState();

    std::uint64_t id() const { return id_; }
    // `show_spec`: pending until an answer is in the slot.
    std::optional<Response> poll(const TaskWaker& waker);

private:
    std::optional<PresentationSpec> spec_;
    std::shared_ptr<ResponseSlot> slot_;
    std::uint64_t id_ = 0;
    bool shown_ = false;
};

// Takes the next presentation id; shows nothing yet.
PresentationState begin(PresentationSpec spec);

// The poll of a presentation (the state's `poll`).
std::optional<Response> show_spec(PresentationState& state, const TaskWaker& waker);

// Delivers an answer; dropped when the id is not pending.
void resolve(std::uint64_t id, Response response);

// The pending presentation shown last (largest id), with a copy of its spec.
std::optional<std::pair<std::uint64_t, PresentationSpec>> pending();

// Answers a pending presentation as if the user had, closing its native dialog; false when the id
// is not pending.
bool respond(std::uint64_t id, Response response);

// Native or scripted, decided from `QEL_TEST_DIALOGS` on first use.
DialogMode dialog_mode();
std::expected<void, std::string> set_dialog_mode(DialogMode mode);

}  // namespace qel_core::present
