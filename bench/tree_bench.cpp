// Mounting and tearing down a settings card of 500 elements, and one layout pass over it: on the
// bound tree over GTK (needs a display) and on the recording tree, whose cost is the floor the
// bookkeeping alone sets.

#include <gtk/gtk.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace {

namespace tree = qel_core::tree;
using qel_core::NodeId;

// Stacks every child below the previous one at its own height.
class Column final : public qel_core::layout::Layout {
public:
    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<NodeId>& children,
                                   qel_core::layout::SizeProposal proposal) override {
        double height = 0;
        for (NodeId child : children) height += host.measure_child(child, {proposal.width, std::nullopt}).height;
        return {proposal.width.value_or(0), height};
    }
    void place(qel_core::layout::LayoutHost& host, const std::vector<NodeId>& children,
               qel_core::layout::Rect bounds) override {
        double y = 0;
        for (NodeId child : children) {
            const double height = host.measure_child(child, {bounds.width, std::nullopt}).height;
            host.place_child(child, {0, y, bounds.width, height});
            y += height;
        }
    }
};

NodeId make(NodeId parent, const char* kind, bool native, std::shared_ptr<qel_core::layout::Layout> layout,
            qel_core::AnyValue props = {}) {
    NodeId made = tree::create_element(kind, std::move(props), std::move(layout), {}, native, false,
                                       qel_reactive::current_owner(), {});
    tree::append_child(parent, made);
    return made;
}

// 100 rows of a container, a layout node, a label and a switch-like leaf: 400 elements and 100
// more for the section wrappers = 500.
NodeId mount_card(NodeId root) {
    NodeId card = make(root, "qel.container", true, std::make_shared<Column>());
    for (int section = 0; section < 10; ++section) {
        NodeId group = make(card, "qel.layout", false, std::make_shared<Column>());
        for (int row = 0; row < 10; ++row) {
            NodeId wrapper = make(group, "qel.layout", false, std::make_shared<Column>());
            NodeId box = make(wrapper, "qel.container", true, std::make_shared<Column>());
            NodeId inner = make(box, "qel.layout", false, std::make_shared<Column>());
            qel_pieces::leaves::LabelProps label;
            label.text = "Setting " + std::to_string(section * 10 + row);
            make(inner, "qel.label", true, std::make_shared<qel_core::layout::LeafLayout>(), qel_core::AnyValue(label));
            make(box, "qel.container", true, std::make_shared<qel_core::layout::LeafLayout>());
        }
    }
    return card;
}

void install_bound() {
    qel::ObjectRef root = qel::ObjectRef::retain(qel_toolkit_gtk::new_qel_fixed());
    tree::BoundTree::install(qel_toolkit_gtk::GtkToolkit{}, root, 720, 780);
}

void install_recording() { qel_test::RecordingTree::install().make_root(720, 780); }

template <void (*Install)()>
void MountAndTearDown(benchmark::State& state) {
    Install();
    const NodeId root = *tree::root_node();
    for (auto _ : state) {
        NodeId card = mount_card(root);
        tree::remove_from_parent(card);
        tree::run_layout();
    }
    tree::install(nullptr);
}

template <void (*Install)()>
void LayoutPass(benchmark::State& state) {
    Install();
    const NodeId root = *tree::root_node();
    mount_card(root);
    tree::run_layout();
    for (auto _ : state) {
        tree::mark_all_needs_layout();
        tree::run_layout();
    }
    tree::install(nullptr);
}

}  // namespace

BENCHMARK(MountAndTearDown<install_recording>)->Name("MountAndTearDown500/recording")->Unit(benchmark::kMicrosecond);
BENCHMARK(MountAndTearDown<install_bound>)->Name("MountAndTearDown500/bound_gtk")->Unit(benchmark::kMicrosecond);
BENCHMARK(LayoutPass<install_recording>)->Name("LayoutPass500/recording")->Unit(benchmark::kMicrosecond);
BENCHMARK(LayoutPass<install_bound>)->Name("LayoutPass500/bound_gtk")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!gtk_init_check()) return 0;  // no display: nothing to measure
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
