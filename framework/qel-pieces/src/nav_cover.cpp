// The cover: one presentation at a time over what lies beneath. The page lives in a scope owned by
// the owner that built the cover, so disposing the cover's owner takes the page with it. A page
// being dismissed stays mounted until the native side reports that its dismissal has finished,
// so the dismissal animation still has something to show.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel_core/environment/size_classes.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/shield.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/records.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_reactive/reactive.hpp"
#include "nav_cover_layout.hpp"

namespace qel_pieces::nav {

namespace tree = qel_core::tree;

namespace {

// The backend answers 2 when it can present a page as a card over a dimmed backdrop.
constexpr std::uint8_t kCardCapability = 47;

struct Presented {
    std::string key;
    qel_reactive::OwnerKey scope;
};

struct CoverState {
    detail::ErasedCover cover;
    NodeId node;
    SizeCell size = std::make_shared<qel::BorrowCell<std::optional<std::pair<double, double>>>>(
        "qel-pieces: cover size already borrowed");
    qel::BorrowCell<std::optional<Presented>> presented{"qel-pieces: cover presentation already borrowed"};
    bool closing = false;
    std::shared_ptr<std::uint64_t> rank = std::make_shared<std::uint64_t>(0);
    qel_reactive::OwnerKey build_owner;
    bool card_capable = false;
    std::uint64_t depth = 0;
    // Segment of the item the presentation effect saw last; unset before its first run.
    bool ran = false;
    std::optional<std::string> last_item;
};

void relayout(const NodeId& node) {
    tree::mark_needs_layout(node);
    tree::set_tree_dirty();
    tree::run_layout();
}

// Removes the page's elements and disposes its scope.
void tear_down(CoverState& state) {
    std::optional<Presented> old = std::exchange(*state.presented.borrow_mut(), std::nullopt);
    if (tree::contains(state.node)) {
        while (tree::child_count(state.node) != 0) {
            std::optional<NodeId> child = tree::first_child(state.node);
            if (!child) break;
            tree::remove_from_parent(*child);
        }
    }
    if (old) qel_reactive::dispose_owner(old->scope);
}

bool card_mode(const CoverState& state) {
    if (!state.card_capable) return false;
    qel_core::ambient::SizeClasses classes =
        qel_reactive::untrack([] { return qel_core::ambient::current_size_classes(); });
    return !classes.known() || classes.height_class != qel_core::ambient::HeightClass::Compact;
}

void present(CoverState& state, const std::string& key) {
    bool already = false;
    if (!state.closing) {
        auto presented = state.presented.borrow_mut();
        already = presented->has_value() && (*presented)->key == key;
    }
    if (already) return;
    tear_down(state);
    state.closing = false;
    *state.rank = nav_pieces_state().presentation_counter++;

    qel_reactive::OwnerKey scope =
        qel_reactive::with_owner(state.build_owner, [] { return qel_reactive::create_child_owner(); });
    qel_reactive::provide_context(scope, CoverContext{state.rank, state.depth + 1});
    bool card = card_mode(state);
    // Toolbars the page declares belong to the cover, not to whatever scope is current now.
    qel_core::toolbar::ScopeFrame frame{state.node, state.node, nullptr, qel_core::toolbar::ToolbarPlacement::Default};
    qel_reactive::with_owner(scope, [&] {
        qel_core::toolbar::with_frame(std::move(frame), [&] {
            ChildBuilder page = state.cover.content();
            if (!page) return;
            if (card) {
                mount_card(state.node, state.cover.props.large, std::move(page));
            } else {
                page(state.node);
            }
        });
    });
    *state.presented.borrow_mut() = Presented{key, scope};

    BackgroundFill background;
    if (card) {
        background = BackgroundFill{BackgroundFill::Tag::Solid, 0, 0, 0, 0};
    } else if (std::optional<BackgroundFill> given = state.cover.background()) {
        background = *given;
    }
    bool shield = qel_reactive::untrack([] { return qel_core::shield::is_raised(); });
    tree::update_props(state.node, CoverUpdate{CoverUpdate::Variant::Present, shield, background}, false);
    relayout(state.node);
}

void dismiss(CoverState& state) {
    *state.rank = 0;
    bool shown = state.presented.borrow_mut()->has_value();
    if (!shown || state.closing) return;
    state.closing = true;
    tree::update_props(state.node, CoverUpdate{CoverUpdate::Variant::Dismiss, 0, {}}, false);
}

void on_item(CoverState& state, std::optional<std::string> value) {
    if (state.ran && state.last_item == value) return;
    if (value) {
        present(state, *value);
    } else {
        dismiss(state);
    }
    state.ran = true;
    state.last_item = std::move(value);
}

void handle(CoverState& state, const qel_core::NativeEvent& event) {
    switch (event.kind) {
        case qel_core::EventKind::CoverDismissed:
            if (state.closing) {
                state.closing = false;
                tear_down(state);
            }
            break;
        case qel_core::EventKind::BackRequested:
            if (qel_reactive::untrack([] { return qel_core::shield::is_raised(); })) break;
            if (state.cover.read_untracked()) state.cover.clear();
            break;
        case qel_core::EventKind::SizeChanged: {
            const auto* pair = event.as<qel_core::event::Pair>();
            if (!pair) break;
            bool changed = false;
            {
                auto size = state.size->borrow_mut();
                if (!*size || (*size)->first != pair->first || (*size)->second != pair->second) {
                    *size = std::make_pair(pair->first, pair->second);
                    changed = true;
                }
            }
            if (changed) relayout(state.node);
            break;
        }
        default:
            break;
    }
}

qel_core::nav::StackSpec stack_spec(const std::shared_ptr<CoverState>& state, std::uint64_t order) {
    std::vector<VisibilityPredicate> visibility = visibility_snapshot();
    std::weak_ptr<CoverState> weak = state;
    qel_core::nav::StackSpec spec;
    spec.select = [weak](const std::string& segment) {
        auto held = weak.lock();
        return held && held->cover.select(segment);
    };
    spec.back = [weak](bool) {
        auto held = weak.lock();
        if (!held || !held->cover.read_untracked()) return false;
        held->cover.clear();
        return true;
    };
    spec.name = [weak]() -> std::string {
        auto held = weak.lock();
        if (!held) return {};
        return held->cover.read_untracked().value_or(std::string{});
    };
    spec.push = spec.select;
    spec.segments = [weak]() -> std::vector<std::string> {
        auto held = weak.lock();
        if (!held) return {};
        std::optional<std::string> segment = held->cover.read_untracked();
        if (!segment) return {};
        return {*segment};
    };
    spec.rank = [weak]() -> std::uint64_t {
        auto held = weak.lock();
        return held ? *held->rank : 0;
    };
    spec.is_active = [visibility = std::move(visibility)] {
        for (const VisibilityPredicate& visible : visibility) {
            if (visible && !(*visible)()) return false;
        }
        return true;
    };
    spec.order = order;
    return spec;
}

}  // namespace

namespace detail {

NodeId mount_cover(ErasedCover cover, const NodeId& parent) {
    auto state = std::make_shared<CoverState>();
    state->cover = std::move(cover);
    const CoverProps props = state->cover.props;
    if (props.sheet && !props.full_screen) {
        state->card_capable = tree::supports(kCardCapability) == tree::Support::NotOffered;
    }
    state->node = tree::mount_element_with_layout(parent, "qel.cover", props, make_cover_layout(state->size), {}, true);
    state->build_owner = qel_reactive::current_owner();
    if (std::optional<CoverContext> context = qel_reactive::use_context<CoverContext>(state->build_owner)) {
        state->depth = context->depth;
    }

    qel_reactive::Effect presentation([state] {
        std::optional<std::string> value = state->cover.read_tracked();
        qel_reactive::untrack([&] { on_item(*state, std::move(value)); });
    });

    auto last_shield = std::make_shared<std::optional<bool>>();
    qel_reactive::Effect shield([state, last_shield] {
        bool raised = qel_core::shield::is_raised();
        qel_reactive::untrack([&] {
            bool changed = last_shield->has_value() && **last_shield != raised;
            *last_shield = raised;
            if (!changed) return;
            if (!state->presented.borrow_mut()->has_value()) return;
            tree::update_props(state->node, CoverUpdate{CoverUpdate::Variant::SetShield, raised, {}}, false);
        });
    });

    qel_reactive::OwnerKey owner = state->build_owner;
    tree::add_event_handler(state->node, tree::make_handler([state, owner](const qel_core::NativeEvent& event) {
                                if (!qel_reactive::owner_alive(owner)) return;
                                qel_reactive::with_owner(owner, [&] { handle(*state, event); });
                            }));

    if (state->cover.register_stack) {
        std::uint64_t order =
            static_cast<std::uint64_t>(nav_pieces_state().contexts.borrow_mut()->size()) + state->depth;
        std::uint64_t serial = qel_core::nav::register_stack(stack_spec(state, order));
        qel_reactive::on_cleanup(qel_reactive::current_owner(), [serial] { qel_core::nav::unregister_stack(serial); });
    }
    return state->node;
}

}  // namespace detail

}  // namespace qel_pieces::nav
