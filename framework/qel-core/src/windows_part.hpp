#pragma once
// The windows module's per-thread state, shared by its two source files.

#include <cstdint>
#include <optional>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/windows/windows.hpp"

namespace qel_core::windows::detail {

struct PreferencesRegistration {
    ContentBuilder builder;
    qel_spec::AppDescription spec;
};

struct WindowsPart {
    qel::BorrowCell<std::vector<WindowRecord>> windows{"qel: window list already borrowed"};
    std::optional<qel_reactive::Trigger> windows_signal;
    NodeId main_root;
    qel::BorrowCell<std::optional<PreferencesRegistration>> preferences{
        "qel: preferences registration already borrowed"};
    qel::BorrowCell<std::optional<AboutBuilder>> about_builder{"qel: about builder already borrowed"};
    qel::BorrowCell<std::optional<qel_spec::AppDescription>> app_description{"qel: app description already borrowed"};
    std::uint64_t preferences_command = 0;
    std::uint64_t about_command = 0;
    std::uint64_t check_for_updates_command = 0;
    std::uint64_t new_window_command = 0;
    // Set around each window closed by `quit`, so that closing it does not start a second quit.
    bool closing_all = false;
};

// The background-run policy of the status module.
struct StatusPart {
    // Only the count is read here; this program adds no status item.
    std::size_t status_items = 0;
    // 0 keep running while a status item exists, 1 always, 2 never.
    std::uint8_t background_policy = 0;
    std::optional<bool> last_hold;
};

inline WindowsPart& part() { return tree::TreeState::get().part<WindowsPart>(); }
inline StatusPart& status_part() { return tree::TreeState::get().part<StatusPart>(); }

void notify_windows();

// Whether a record is on its way out (a native window asked to close, a cover hiding).
inline bool is_closing(const WindowRecord& record) {
    if (const auto* native = std::get_if<NativeContent>(&record.content)) return native->close_requested;
    if (const auto* cover = std::get_if<CoverContent>(&record.content)) return *cover->closing;
    return false;
}

inline bool is_closing_native(const WindowRecord& record) {
    const auto* native = std::get_if<NativeContent>(&record.content);
    return native != nullptr && native->close_requested;
}

}  // namespace qel_core::windows::detail
