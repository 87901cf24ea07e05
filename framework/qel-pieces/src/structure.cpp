// Dynamic regions and groups. A branch owns everything it builds through an owner of its own, a
// child of the owner that built the region; replacing the branch disposes that owner and removes
// the branch's elements from the anchor, so a region rebuilt any number of times keeps the same
// number of live elements and effects.
#include <memory>
#include <optional>
#include <utility>

#include "qel/borrow_cell.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_pieces::structure {

namespace tree = qel_core::tree;

namespace {

struct RegionState {
    NodeId anchor;
    qel_reactive::OwnerKey region_owner;
    qel::BorrowCell<std::optional<qel_reactive::OwnerKey>> branch{"qel-pieces: region branch already borrowed"};
};

// The anchor is transparent: the branch's elements take part in the surrounding layout in its place,
// so an empty region takes no room and a branch's layout hints (expanding, say) reach the parent.
NodeId mount_anchor(const NodeId& parent) {
    qel_core::layout::LayoutHints hints;
    hints.transparent = true;
    return tree::mount_layout_node(parent, std::make_shared<qel_core::layout::NaturalLayout>(), {}, false, hints);
}

// Disposes the current branch and removes its elements; false when the anchor is gone.
bool clear(RegionState& state) {
    if (!tree::contains(state.anchor)) return false;
    std::optional<qel_reactive::OwnerKey> old = std::exchange(*state.branch.borrow_mut(), std::nullopt);
    if (old) qel_reactive::dispose_owner(*old);
    while (tree::child_count(state.anchor) > 0) {
        std::optional<NodeId> child = tree::first_child(state.anchor);
        if (!child) break;
        tree::remove_from_parent(*child);
    }
    return true;
}

template <class MakeChild>
void build_branch(RegionState& state, MakeChild&& make_child) {
    qel_reactive::OwnerKey branch =
        qel_reactive::with_owner(state.region_owner, [] { return qel_reactive::create_child_owner(); });
    qel_reactive::with_owner(branch, [&] {
        ChildBuilder child = make_child();
        if (child) child(state.anchor);
    });
    *state.branch.borrow_mut() = branch;
}

void show_condition(RegionState& state, const ConditionalRegion& region, bool value) {
    if (!clear(state)) return;
    if (value) {
        build_branch(state, [&] { return (*region.then_branch)(); });
    } else if (region.else_branch) {
        build_branch(state, [&] { return (*region.else_branch)(); });
    }
}

void show_key(RegionState& state, const KeyedRegion& region, std::optional<std::uint8_t> key) {
    if (!clear(state)) return;
    if (key) build_branch(state, [&] { return (*region.builder)(*key); });
}

// The region effect: its first run only notes the value the mount already showed; later runs show a
// changed value. The last value is held for the whole run, so a branch build that re-runs the same
// effect synchronously is a fatal error rather than a half-replaced branch.
template <class Read, class Show>
void create_region_effect(Read read, Show show) {
    using Value = std::invoke_result_t<Read&>;
    auto last = std::make_shared<qel::BorrowCell<std::optional<Value>>>("qel-pieces: region effect re-entered");
    qel_reactive::Effect effect([last, read = std::move(read), show = std::move(show)] {
        Value value = read();
        auto held = last->borrow_mut();
        std::optional<Value> old = std::exchange(*held, value);
        if (!old || *old == value) return;
        qel_reactive::untrack([&] { show(value); });
    });
}

}  // namespace

NodeId mount_dynamic(ConditionalRegion region, const NodeId& parent) {
    auto state = std::make_shared<RegionState>();
    state->anchor = mount_anchor(parent);
    state->region_owner = qel_reactive::current_owner();
    auto shared_region = std::make_shared<const ConditionalRegion>(std::move(region));
    bool value = qel_reactive::untrack([&] { return (*shared_region->condition)(); });
    show_condition(*state, *shared_region, value);
    create_region_effect([shared_region] { return (*shared_region->condition)(); },
                         [state, shared_region](bool shown) { show_condition(*state, *shared_region, shown); });
    return state->anchor;
}

void mount_keyed(KeyedRegion region, const NodeId& parent) {
    mount_dynamic(std::move(region.conditional), parent);
    auto state = std::make_shared<RegionState>();
    state->anchor = mount_anchor(parent);
    state->region_owner = qel_reactive::current_owner();
    auto shared_region = std::make_shared<const KeyedRegion>(std::move(region));
    std::optional<std::uint8_t> key = qel_reactive::untrack([&] { return (*shared_region->key)(); });
    show_key(*state, *shared_region, key);
    create_region_effect(
        [shared_region] { return (*shared_region->key)(); },
        [state, shared_region](std::optional<std::uint8_t> shown) { show_key(*state, *shared_region, shown); });
}

// A group is a node of its own in its parent's layout: its children overlap inside it.
NodeId mount_group(const NodeId& parent) {
    return tree::mount_layout_node(parent, std::make_shared<qel_core::layout::NaturalLayout>(), {}, false);
}

}  // namespace qel_pieces::structure
