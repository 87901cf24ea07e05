#pragma once
// A recording tree that also records the window operations, and a main poster whose tasks the
// test runs when it chooses.

#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "qel_core/windows/windows.hpp"
#include "qel_reactive/poster.hpp"
#include "task_loop.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/recording_tree.hpp"

namespace window_test {

using qel_core::NodeId;

class WindowTree : public qel_test::RecordingTree {
public:
    // What `open_window` answers: a new root (the default) or none ("not available").
    bool can_open = true;
    std::vector<qel_core::AnyValue> opened_specs;
    // The kind each open asked for, beside its spec.
    std::vector<qel_core::windows::WindowKind> opened_kinds;
    std::vector<NodeId> closed;
    std::vector<std::pair<NodeId, qel_core::windows::WindowState>> states;
    std::vector<std::pair<NodeId, qel_core::layout::Size>> window_sizes;
    std::vector<qel_core::tree::Monitor> monitor_list;
    int quits = 0;

    NodeId open_window(qel_core::AnyValue window, qel_core::windows::WindowKind kind) override {
        opened_specs.push_back(std::move(window));
        opened_kinds.push_back(kind);
        if (!can_open) return {};
        return make_root(480, 640);
    }
    void close_window(NodeId element) override { closed.push_back(element); }
    void set_window_state(NodeId element, qel_core::windows::WindowState state) override {
        states.emplace_back(element, state);
    }
    void set_window_size(NodeId element, double width, double height) override {
        window_sizes.emplace_back(element, qel_core::layout::Size{width, height});
    }
    std::vector<qel_core::tree::Monitor> monitors() override { return monitor_list; }
    void quit() override { ++quits; }
};

// The posters are process-wide, so these tests share the local-task tests' loop.
inline qel_core_test::TaskLoop& posted() { return qel_core_test::TaskLoop::fresh(); }

// Runs the posted tasks (and what they post) on this thread, then the pending effects.
inline void run_posted() {
    qel_core_test::TaskLoop::shared().run_posted();
    qel_reactive::flush();
}

inline std::size_t posted_count() { return qel_core_test::TaskLoop::shared().posted_count(); }

}  // namespace window_test
