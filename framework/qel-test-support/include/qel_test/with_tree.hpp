#pragma once
// The opening most tree tests share: a thread of their own with a recording tree installed and a
// root element made, both handed to the body. `Tree` picks a recording tree with extra behaviour
// (a frame clock, say).

#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

#include <utility>

namespace qel_test {

template <class Tree = RecordingTree, class Body>
void with_tree(Body&& body) {
    on_fresh_thread([&] {
        Tree& tree = RecordingTree::install_as<Tree>();
        const qel_core::NodeId root = tree.make_root();
        std::forward<Body>(body)(tree, root);
    });
}

}  // namespace qel_test
