#include "qel_core/environment/size_classes.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/windows/window_root.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_core::ambient {

namespace {

struct SizeClassPart {
    qel::BorrowCell<std::vector<std::pair<NodeId, WindowAmbient>>> windows{
        "qel: window ambient records already borrowed"};
    std::optional<SafeAreaInsets> pending_safe_area;
    // The main window as last seen, for questions asked while the tree is busy.
    std::optional<NodeId> main_root;
};

SizeClassPart& part() { return tree::TreeState::get().part<SizeClassPart>(); }

std::optional<WindowAmbient> find(NodeId window) {
    auto windows = part().windows.borrow_mut();
    for (const auto& [id, record] : *windows) {
        if (id == window) return record;
    }
    return std::nullopt;
}

// The main window: the tree's first root, remembered for when the tree is in use.
std::optional<NodeId> main_window() {
    SizeClassPart& state = part();
    if (auto answer = tree::tentative([](tree::NativeTree& tree) { return tree.root_node(); })) {
        if (*answer) state.main_root = *answer;
    }
    return state.main_root;
}

// Asks the tree for a new layout pass: at once when it is free, after the current tree call when
// one is running (a window reporting its size from inside a layout pass). False without a tree.
bool request_layout_pass() {
    tree::TreeState& state = tree::TreeState::get();
    if (state.tree.borrowed) {
        tree::defer([] { tree::layout_changed(); });
        return true;
    }
    if (!state.tree.tree) return false;
    tree::layout_changed();
    return true;
}

std::optional<double> parse_finite(const char* text) {
    const char* end = text + std::strlen(text);
    double value = 0;
    auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

WindowAmbient new_window_ambient() {
    SafeAreaInsets initial_safe_area = safe_area();
    return qel_reactive::with_owner(qel_reactive::root_owner(), [&] {
        return WindowAmbient{qel_reactive::Signal<SizeClasses>(SizeClasses{}),
                             qel_reactive::Signal<SizeClasses>(SizeClasses{}), qel_reactive::Signal<bool>(false),
                             qel_reactive::Signal<SafeAreaInsets>(initial_safe_area)};
    });
}

WindowAmbient window_ambient(NodeId window) {
    if (std::optional<WindowAmbient> existing = find(window)) return *existing;
    WindowAmbient created = new_window_ambient();
    part().windows.borrow_mut()->emplace_back(window, created);
    return created;
}

void forget_window_ambient(NodeId window) {
    auto windows = part().windows.borrow_mut();
    std::erase_if(*windows, [&](const auto& entry) { return entry.first == window; });
}

SizeClasses classify_window_size(NodeId, double width, double height) {
    WidthClass width_class = WidthClass::Compact;
    if (width >= 1600) {
        width_class = WidthClass::ExtraLarge;
    } else if (width >= 1200) {
        width_class = WidthClass::Large;
    } else if (width >= 840) {
        width_class = WidthClass::Expanded;
    } else if (width >= 600) {
        width_class = WidthClass::Medium;
    }
    HeightClass height_class = HeightClass::Compact;
    if (height >= 900) {
        height_class = HeightClass::Expanded;
    } else if (height >= 480) {
        height_class = HeightClass::Medium;
    }
    return {height_class, width_class};
}

bool set_size_classes(NodeId window, SizeClasses classes) {
    WindowAmbient record = window_ambient(window);
    record.requested.set(classes);
    // While forced, the size is only remembered, so clearing the override can apply it.
    if (record.override.get_untracked()) return true;
    if (record.effective.get_untracked() == classes) return false;
    record.effective.set(classes);
    return request_layout_pass();
}

void force_size_classes(SizeClasses classes) {
    std::optional<NodeId> root = main_window();
    if (!root) return;
    WindowAmbient record = window_ambient(*root);
    record.override.set(true);
    if (record.effective.get_untracked() == classes) return;
    record.effective.set(classes);
    request_layout_pass();
}

void clear_size_class_override() {
    std::optional<NodeId> root = main_window();
    if (!root) return;
    WindowAmbient record = window_ambient(*root);
    record.override.set(false);
    const SizeClasses requested = record.requested.get_untracked();
    if (!requested.known()) return;
    const SizeClasses effective = record.effective.get_untracked();
    if (effective.known() && effective == requested) return;
    record.effective.set(requested);
    request_layout_pass();
}

SizeClasses size_classes(NodeId window) { return window_ambient(window).effective.get(); }

SizeClasses size_classes_untracked(NodeId window) { return window_ambient(window).effective.get_untracked(); }

SizeClasses current_size_classes() {
    if (!tree::has_tree()) return {};
    std::optional<NodeId> window = tree::current_window_root();
    if (!window) window = main_window();
    if (!window) return {};
    return size_classes(*window);
}

void set_safe_area(SafeAreaInsets insets) { part().pending_safe_area = insets; }

SafeAreaInsets safe_area() {
    if (std::optional<SafeAreaInsets> pending = std::exchange(part().pending_safe_area, std::nullopt)) return *pending;
    const char* top = std::getenv("QEL_SAFE_AREA_TOP");
    if (top == nullptr) return {};
    // A value that is not a finite number (a word, "nan", "inf") would poison every layout below.
    return SafeAreaInsets{parse_finite(top).value_or(0.0), 0, 0, 0};
}

void set_window_safe_area(NodeId window, SafeAreaInsets insets) { window_ambient(window).safe_area.set(insets); }

}  // namespace qel_core::ambient
